// Which client a request is counted for: the peer, or behind a trusted proxy the address the
// proxy appended to X-Forwarded-For.

#include "FlowServer.h"
#include "http/Context.h"

namespace orvessa::testing {
namespace {

TEST(ClientAddress, TheProxysForwardedForOnlyWhenThePeerIsATrustedProxy) {
    struct Case {
        const char* peer;
        std::vector<std::string> forwardedFor; // header lines, in order
        const char* expected;
    };
    const std::vector<std::string> proxies = {"127.0.0.1", "10.0.0.2"};
    const std::vector<Case> cases = {
        {"203.0.113.9", {}, "203.0.113.9"},
        // A client that is no proxy cannot name another address.
        {"203.0.113.9", {"198.51.100.1"}, "203.0.113.9"},
        {"127.0.0.1", {}, "127.0.0.1"},
        {"127.0.0.1", {"198.51.100.1"}, "198.51.100.1"},
        // What the client wrote itself comes before what the proxy appended.
        {"127.0.0.1", {"6.6.6.6, 198.51.100.1"}, "198.51.100.1"},
        {"127.0.0.1", {"6.6.6.6", "198.51.100.1"}, "198.51.100.1"},
        // One hop only: a client on the proxy's own address could otherwise name any address.
        {"127.0.0.1", {"198.51.100.1, 127.0.0.1"}, "127.0.0.1"},
        {"127.0.0.1", {"198.51.100.1, 10.0.0.2"}, "10.0.0.2"},
        {"127.0.0.1", {" 2001:db8::7 "}, "2001:db8::7"},
        // An unusable last entry: the proxy itself is all that is known.
        {"127.0.0.1", {"198.51.100.1, garbage"}, "127.0.0.1"},
        {"127.0.0.1", {""}, "127.0.0.1"},
        {"10.0.0.2", {"198.51.100.1"}, "198.51.100.1"},
    };
    for (const auto& c : cases) {
        httplib::Request req;
        req.remote_addr = c.peer;
        for (const auto& line : c.forwardedFor) req.headers.emplace("X-Forwarded-For", line);
        std::string shown = c.peer;
        for (const auto& line : c.forwardedFor) shown += " | " + line;
        EXPECT_EQ(http::clientAddress(req, proxies), c.expected) << shown;
    }
}

TEST(ClientAddress, BehindATrustedProxyEachClientHasItsOwnLoginLimit) {
    for (bool trusted : {true, false}) {
        FlowServer s([&](http::Settings& st) {
            st.loginFailuresPerAddress = 4;
            if (trusted) st.trustedProxies = {"127.0.0.1"};
        });
        auto login = [&](const std::string& phone, const std::string& pw, const std::string& client) {
            return s
                .getPath(operationPath("customer_login.action", {{"phoneNum", phone}, {"password", pw}}), "",
                         {{"X-Forwarded-For", client}})
                .body;
        };
        for (int i = 0; i < 4; ++i) login("1370000000" + std::to_string(i), "wrong", "198.51.100.1");
        EXPECT_EQ(login(Fixture::bobPhone, Fixture::password, "198.51.100.1")["cause"],
                  "密码错误次数过多，请15分钟后再试");
        // Another client through the same proxy; without trust the proxy's one address is locked.
        EXPECT_EQ(login(Fixture::bobPhone, Fixture::password, "198.51.100.2")["message"], trusted ? "1" : "0")
            << trusted;
    }
}

} // namespace
} // namespace orvessa::testing
