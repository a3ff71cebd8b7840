// Wrong passwords against the owner of a number: one address is locked out of the number, never
// the owner elsewhere; guesses from many addresses slow the number down a doubling pause at a
// time instead of locking it. Looking numbers up is limited per address too, and an unknown
// number costs the same hashing as a wrong password.

#include "FlowServer.h"

namespace orvessa::testing {
namespace {

class LoginLockout : public ::testing::Test {
protected:
    // Clients come through a trusted proxy, so each forwarded-for address is a client of its own.
    FlowServer s{[](http::Settings& st) {
        st.trustedProxies = {"127.0.0.1"};
        st.loginFailuresPerNumber = 5;
        st.loginSlowAfter = 8;
        st.loginFailuresPerAddress = 100;
        st.phoneLookupsPerAddress = 3;
    }};
    util::CivilSeconds now = at("2015-03-08 09:00");

    json login(const std::string& client, const std::string& password) {
        return s
            .getPath(
                operationPath("customer_login.action", {{"phoneNum", Fixture::alicePhone}, {"password", password}}), "",
                {{"X-Forwarded-For", client}})
            .body;
    }
    void after(util::CivilSeconds seconds) { s.setNow(now += seconds); }
    json lookUp(const std::string& client, const std::string& phone) {
        return s
            .getPath(operationPath("customer_testPhoneNumIsExist", {{"phoneNum", phone}}), "",
                     {{"X-Forwarded-For", client}})
            .body;
    }
};

TEST_F(LoginLockout, LookUpsOfNumbersAreLimitedPerAddress) {
    const char* refused = "查询过于频繁，请15分钟后再试";
    struct Step {
        const char* client;
        std::string phone;
        const char* message; // nullptr: refused
    } steps[] = {
        // Every look-up counts, whatever it finds.
        {"198.51.100.1", "13700000000", "1"},           {"198.51.100.1", Fixture::alicePhone, "0"},
        {"198.51.100.1", "13700000001", "1"},           {"198.51.100.1", "13700000002", nullptr},
        {"198.51.100.1", Fixture::alicePhone, nullptr}, {"198.51.100.2", "13700000002", "1"},
    };
    for (const auto& step : steps) {
        auto a = lookUp(step.client, step.phone);
        if (step.message)
            EXPECT_EQ(a["message"], step.message) << step.client << " " << step.phone << " " << a;
        else
            EXPECT_EQ(a["cause"], refused) << step.client << " " << step.phone;
    }
    after(15 * util::kMinute + 1);
    EXPECT_EQ(lookUp("198.51.100.1", "13700000002")["message"], "1");
}

TEST_F(LoginLockout, AnUnknownNumberCostsAVerificationLikeAWrongPassword) {
    // What tells the two apart is only the time they take, which is not measured here: this
    // checks that both paths verify a password once.
    auto verificationsOf = [&](const std::string& phone, const std::string& password) {
        auto before = util::passwordVerifications();
        auto a = s.getPath(operationPath("customer_login.action", {{"phoneNum", phone}, {"password", password}}), "",
                           {{"X-Forwarded-For", "198.51.100.9"}});
        EXPECT_EQ(a.body["cause"], "手机号或密码错误") << phone;
        return util::passwordVerifications() - before;
    };
    EXPECT_EQ(verificationsOf(Fixture::alicePhone, "wrong"), 1u);
    EXPECT_EQ(verificationsOf("13700000000", "wrong"), 1u);
    EXPECT_EQ(verificationsOf("13700000000", Fixture::password), 1u);
}

TEST_F(LoginLockout, AnAddressLocksItselfOutOfTheNumberNotTheOwner) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(login("198.51.100.1", "wrong")["cause"], "手机号或密码错误") << i;
    EXPECT_EQ(login("198.51.100.1", Fixture::password)["cause"], "密码错误次数过多，请15分钟后再试");
    EXPECT_EQ(login("198.51.100.2", Fixture::password)["message"], "1");
    after(15 * util::kMinute + 1);
    EXPECT_EQ(login("198.51.100.1", Fixture::password)["message"], "1");
}

TEST_F(LoginLockout, GuessesFromManyAddressesSlowTheNumberDown) {
    int client = 0;
    auto next = [&] { return "198.51.100." + std::to_string(++client); };
    // Below the slow-down, guesses come as fast as they like.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(login(next(), "wrong")["cause"], "手机号或密码错误") << i;
    // From the eighth on, each makes the next wait twice as long as the one before, up to a minute.
    const util::CivilSeconds pauses[] = {1, 2, 4, 8, 16, 32, 60, 60};
    for (auto pause : pauses) {
        EXPECT_EQ(login(next(), "wrong")["cause"], "手机号或密码错误") << pause;
        const std::string wait = "登录尝试过于频繁，请" + std::to_string(pause) + "秒后再试";
        EXPECT_EQ(login(next(), "wrong")["cause"], wait);
        // The owner waits the same pause, never a lockout.
        EXPECT_EQ(login(next(), Fixture::password)["cause"], wait);
        after(pause);
    }
    EXPECT_EQ(login(next(), Fixture::password)["message"], "1");
    // The owner's login starts the count afresh.
    EXPECT_EQ(login(next(), "wrong")["cause"], "手机号或密码错误");
    EXPECT_EQ(login(next(), Fixture::password)["message"], "1");
}

} // namespace
} // namespace orvessa::testing
