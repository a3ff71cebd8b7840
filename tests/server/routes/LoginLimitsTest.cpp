// Wrong passwords from one address: the number is locked for it a while, and guesses across
// numbers lock the address.

#include "FlowServer.h"

namespace orvessa::testing {
namespace {

TEST(LoginLimits, WrongPasswordsLockTheNumberAndTheAddressForAWhile) {
    FlowServer s([](http::Settings& st) {
        st.loginFailuresPerNumber = 5;
        st.loginFailuresPerAddress = 8;
    });
    auto login = [&](const std::string& phone, const std::string& pw) {
        return s.get("customer_login.action", {{"phoneNum", phone}, {"password", pw}}).body;
    };
    const std::string locked = "密码错误次数过多，请15分钟后再试";
    for (int i = 0; i < 5; ++i) EXPECT_EQ(login(Fixture::alicePhone, "wrong")["cause"], "手机号或密码错误") << i;
    // Now even the right password is refused, with the reason.
    EXPECT_EQ(login(Fixture::alicePhone, Fixture::password)["cause"], locked);
    EXPECT_EQ(login(Fixture::bobPhone, Fixture::password)["message"], "1");
    s.setNow(at("2015-03-08 09:15:01"));
    EXPECT_EQ(login(Fixture::alicePhone, Fixture::password)["message"], "1");
    // Guessing across numbers from one address locks the address.
    for (int i = 0; i < 8; ++i) login("1370000000" + std::to_string(i), "wrong");
    EXPECT_EQ(login(Fixture::bobPhone, Fixture::password)["cause"], locked);
}

} // namespace
} // namespace orvessa::testing
