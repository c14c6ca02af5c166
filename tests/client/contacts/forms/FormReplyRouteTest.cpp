// The route of a server reply to the account form that asked: that form gets it, another open
// form of the same kind never does, a form that has closed is not reached (the caller hears so),
// and a null reply is dropped.
#include "FormReplyRoute.h"
#include "Packet.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr unsigned int kReplyMessage = 0x1028;

TEST(FormReplyRouteTest, TheFormThatAskedGetsTheReplyAndAClosedOneNever)
{
    Packet reply(133, 0, 0xF3, false);
    std::vector<std::pair<int, const Packet*>> got;
    const auto handler = [&got](int form) { return [&got, form](const Packet* packet) { got.push_back({form, packet}); }; };
    QWidget first;
    QWidget second;

    auto firstRoute = std::make_unique<FormReplyRoute>(&first, kReplyMessage, handler(1));
    FormReplyRoute secondRoute(&second, kReplyMessage, handler(2));
    const WndHandle asker = firstRoute->Handle();
    EXPECT_TRUE(FormReplyRoute::Answer(asker, kReplyMessage, &reply)) << "the older form asked: it gets the reply";
    EXPECT_FALSE(FormReplyRoute::Answer(asker, kReplyMessage, nullptr));
    EXPECT_FALSE(FormReplyRoute::Answer(0, kReplyMessage, &reply)) << "no form asked";
    ASSERT_EQ(got.size(), 1u) << "a null reply, or one no form asked, is dropped";
    EXPECT_EQ(got.back(), std::make_pair(1, static_cast<const Packet*>(&reply)));
    EXPECT_TRUE(FormReplyRoute::Answer(secondRoute.Handle(), kReplyMessage, &reply));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got.back().first, 2);
    // The form that asked closed: the newer one open does not take its answer.
    firstRoute.reset();
    EXPECT_FALSE(FormReplyRoute::Answer(asker, kReplyMessage, &reply));
    EXPECT_EQ(got.size(), 2u);
}

} // namespace
