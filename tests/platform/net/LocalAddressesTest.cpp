#include "LocalAddresses.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

TEST(LocalAddresses, OutsideAddressesComeBeforeLoopbackAndAllAreDotted)
{
    const std::vector<std::string> list = GetLocalIPv4Addresses();
    bool seenLoopback = false;
    for (const std::string& address : list) {
        in_addr parsed{};
        ASSERT_EQ(inet_pton(AF_INET, address.c_str(), &parsed), 1) << address;
        const bool loopback = (ntohl(parsed.s_addr) >> 24) == 127;
        EXPECT_FALSE(seenLoopback && !loopback) << "outside address " << address << " after loopback";
        seenLoopback = seenLoopback || loopback;
    }
    // The test machine has its loopback interface up.
    EXPECT_NE(std::find(list.begin(), list.end(), "127.0.0.1"), list.end());
}
