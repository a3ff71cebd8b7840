// Guessing coupon codes: wrong codes are limited per customer and hour.

#include "FlowServer.h"

namespace orvessa::testing {
namespace {

TEST(CouponCodeLimit, WrongCouponCodesAreLimitedPerCustomer) {
    FlowServer s([](http::Settings& st) { st.couponFailuresPerHour = 10; });
    auto alice = s.login(Fixture::alicePhone);
    auto add = [&](const std::string& code) {
        return s.get("customer_addCoupons", {{"id", str(s.fx().alice)}, {"couponsCode", code}}, alice).body;
    };
    for (int i = 0; i < 10; ++i) EXPECT_EQ(add(std::to_string(100000 + i))["cause"], "优惠码不存在");
    EXPECT_EQ(add("518518")["cause"], "优惠码错误次数过多，请一小时后再试");
    s.setNow(at("2015-03-08 10:00:01"));
    EXPECT_EQ(add("518518")["cause"], "您已领取过该优惠券");
}

} // namespace
} // namespace orvessa::testing
