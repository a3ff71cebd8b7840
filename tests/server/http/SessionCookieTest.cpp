// The session cookie's attributes.

#include "FlowServer.h"

namespace orvessa::testing {
namespace {

TEST(Sessions, TheCookieStaysOnThisSite) {
    FlowServer s;
    auto a = s.get("customer_login.action", {{"phoneNum", Fixture::alicePhone}, {"password", Fixture::password}});
    EXPECT_NE(a.setCookie.find("SameSite=Strict"), std::string::npos) << a.setCookie;
}

} // namespace
} // namespace orvessa::testing
