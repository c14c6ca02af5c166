// The route of a server reply to the open account form: the newest open form gets it, a form
// that has closed never does, and a null reply is dropped.
#include "FormReplyRoute.h"
#include "Packet.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr unsigned int kReplyMessage = 0x1028;

TEST(FormReplyRouteTest, TheNewestOpenFormGetsTheReplyAndAClosedOneNever)
{
    FormReplyRoute* open = nullptr;
    Packet reply(133, 0, 0xF3, false);
    std::vector<std::pair<int, const Packet*>> got;
    const auto handler = [&got](int form) { return [&got, form](const Packet* packet) { got.push_back({form, packet}); }; };
    QWidget first;
    QWidget second;

    auto firstRoute = std::make_unique<FormReplyRoute>(open, &first, kReplyMessage, handler(1));
    FormReplyRoute::Forward(open, &reply);
    FormReplyRoute::Forward(open, nullptr);
    ASSERT_EQ(got.size(), 1u) << "a null reply is dropped";
    EXPECT_EQ(got.back(), std::make_pair(1, static_cast<const Packet*>(&reply)));
    {
        FormReplyRoute secondRoute(open, &second, kReplyMessage, handler(2));
        FormReplyRoute::Forward(open, &reply);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got.back().first, 2);
        // The older form closing leaves the newer one open.
        firstRoute.reset();
        FormReplyRoute::Forward(open, &reply);
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got.back().first, 2);
    }
    EXPECT_EQ(open, nullptr) << "no form is open any more";
    FormReplyRoute::Forward(open, &reply);
    EXPECT_EQ(got.size(), 3u);
}

} // namespace
