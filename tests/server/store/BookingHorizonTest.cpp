// How far ahead an order may start: the booking days, each night running into the next morning.

#include "FlowServer.h"

namespace orvessa::testing {
namespace {

TEST(BookingHorizon, StartsBeyondItAreRefused) {
    FlowServer s;
    auto alice = s.login(Fixture::alicePhone);
    auto save = [&](const char* time) {
        return s.get("orderform_saveOrderform", bookingVars(s.fx(), time, "198"), alice).body;
    };
    // Today is the 8th: the 11th is the fourth day, its night runs to 02:00 on the 12th.
    EXPECT_EQ(save("9999-03-08 16:00:00")["cause"], "预约时间超出可预约范围，请重新选择");
    EXPECT_EQ(save("2015-03-12 10:00:00")["cause"], "预约时间超出可预约范围，请重新选择");
    EXPECT_EQ(save("2015-03-11 16:00:00")["message"], "1");
}

} // namespace
} // namespace orvessa::testing
