// The simulated payment service's pages: an order's payment, an additional amount, a recharge,
// each settled once; and the same pages driven from open to confirm in a real browser.

#include "FlowServer.h"

#include "util/Money.h"
#include "wire/Limits.h"

#include <unistd.h>

#include <cstdio>
#include <regex>

namespace orvessa::testing {
namespace {

// Walks the simulated payment from opening a page to following its confirm or cancel link, and
// checks the result through order states and balances. A page is opened either under the
// customer's session or by a link which that session asked for; the token in the page's own links
// then settles the payment without a cookie. The tests cover orders, additional amounts and
// recharges, repeated and overtaken confirms, and refused requests. The last one runs the same
// path in a real browser and is skipped where none is installed.
class PaymentPages : public ::testing::Test {
protected:
    // Must stay the first member: members initialise in declaration order, and the fixture
    // reference and both logins below need a running server.
    FlowServer s;
    const Fixture& f = s.fx();
    std::string alice = s.login(Fixture::alicePhone);
    std::string bob = s.login(Fixture::bobPhone);

    // The confirm or cancel link of a page, relative to the base address.
    static std::string link(const std::string& html, const char* id) {
        std::smatch m;
        std::regex re(std::string("id=\"") + id + "\" href=\"([^\"]+)\"");
        // Gives empty text when the page has no such link, which the tests of refused pages rely
        // on.
        return std::regex_search(html, m, re) ? m[1].str() : "";
    }
    // The page as the app's web view opens it, with the customer's session.
    Answer open(const std::string& query, const std::string& cookie) {
        return s.getPath("/massagist/orderform_alipay?" + query, cookie);
    }
    // Sends no cookie, so the token in the link is all that identifies the payment.
    Answer follow(const std::string& href) { return s.getPath("/massagist/" + href); }
};

TEST_F(PaymentPages, OrderPaymentIsSettledOnce) {
    auto page = open("id=" + str(f.bobOrder), bob);
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.raw.find("￥198"), std::string::npos);
    EXPECT_NE(page.raw.find("width=device-width"), std::string::npos);
    auto confirm = link(page.raw, "confirm");
    ASSERT_FALSE(confirm.empty());
    EXPECT_NE(follow(confirm).raw.find("支付成功"), std::string::npos);
    EXPECT_EQ(s.orderState(f.bobOrder, bob), "-1");
    // The same link again reports the payment as already completed rather than paying twice.
    EXPECT_NE(follow(confirm).raw.find("该笔支付已完成"), std::string::npos);
    // Paid: no new page, no balance payment, and cancelling refunds through the service, not the balance.
    EXPECT_EQ(open("id=" + str(f.bobOrder), bob).status, 409);
    EXPECT_EQ(s.get("orderform_beforeStart", {{"id", str(f.bobOrder)}}, bob).body["message"], "0");
    EXPECT_EQ(s.get("orderform_cancel", {{"id", str(f.bobOrder)}}, bob).body["message"], "1");
    EXPECT_EQ(s.balance(Fixture::bobPhone), 0);
}

TEST_F(PaymentPages, APageOvertakenByAnotherPaymentTakesNothing) {
    // The order of steps matters: the page is opened while the order is unpaid, then the balance
    // pays the order, and only then is the page's confirm followed.
    auto id = s.get("orderform_saveOrderform", bookingVars(f, "2015-3-8 16:00:00", "198"), alice)
                  .body["orderform"]["id"]
                  .get<std::string>();
    auto page = open("id=" + id, alice);
    auto cancel = link(page.raw, "cancel");
    s.store().db.write([&](store::Connection& c) {
        c.prepare("UPDATE customer SET balance_fen = 50000 WHERE id = ?").with(f.alice).run();
    });
    EXPECT_EQ(s.get("orderform_beforeStart", {{"id", id}}, alice).body["message"], "1");
    auto late = follow(link(page.raw, "confirm"));
    EXPECT_EQ(late.status, 409);
    EXPECT_NE(late.raw.find("本次未扣款"), std::string::npos);
    // 50000 fen is 500 yuan, less 198 leaves 302: the balance paid once and the late confirm took
    // nothing more.
    EXPECT_EQ(s.balance(Fixture::alicePhone), 302);
    // Cancelling still works after the refused confirm, and the confirm stays refused afterwards.
    EXPECT_NE(follow(cancel).raw.find("支付已取消"), std::string::npos);
    EXPECT_EQ(follow(link(page.raw, "confirm")).status, 409);
}

TEST_F(PaymentPages, AdditionalAmountAndRecharge) {
    // Puts the order in state 2 with 3050 fen to add. The page shows 30.5 without the trailing
    // zero, and paying brings the state to 1.
    s.store().db.write([&](store::Connection& c) {
        c.prepare("UPDATE orderform SET state = 2, add_money_fen = 3050 WHERE id = ?").with(f.underWay).run();
    });
    auto add = open("id=" + str(f.underWay), bob);
    EXPECT_NE(add.raw.find("￥30.5"), std::string::npos);
    follow(link(add.raw, "confirm"));
    EXPECT_EQ(s.orderState(f.underWay, bob), "1");

    auto recharge = open("cId=" + str(f.bob) + "&money=100.5", bob);
    ASSERT_EQ(recharge.status, 200);
    auto confirm = link(recharge.raw, "confirm");
    // Followed twice on purpose: crediting both times would leave 201 instead of 100.5.
    follow(confirm);
    follow(confirm);
    EXPECT_EQ(s.balance(Fixture::bobPhone), 100.5);

    // 400 answers a malformed id or an amount outside the rule, 403 a session that does not own
    // what is asked for, and 409 an order that cannot be paid in its present state.
    struct Bad {
        std::string query;
        int status;
        std::string cookie;
    } bad[] = {{"cId=" + str(f.bob) + "&money=0", 400, bob},
               {"cId=" + str(f.bob) + "&money=1.234", 400, bob},
               {"cId=" + str(f.bob) + "&money=abc", 400, bob},
               {"cId=" + str(f.bob) + "&money=50000.01", 400, bob},
               {"cId=9999&money=10", 403, bob}, // no one's session is an unknown customer's
               {"id=abc", 400, bob},
               {"id=9999", 403, bob},
               {"id=" + str(f.cancelledOrder), 409, alice}};
    for (const auto& b : bad) EXPECT_EQ(open(b.query, b.cookie).status, b.status) << b.query;
    // A well-formed but unknown token and one that is no token at all get the same answer.
    EXPECT_EQ(follow("orderform_alipayConfirm?token=0123456789abcdef0123456789abcdef").status, 409);
    EXPECT_EQ(follow("orderform_alipayConfirm?token=%3Cscript%3E").status, 409);
}

TEST_F(PaymentPages, OnlyALinkTheOwnersSessionAskedForOpensAPageWithoutASession) {
    const char* fromTheApp = "请在应用中打开支付页面";
    struct Page {
        const char* what;
        std::string query, cookie;
    } refused[] = {
        {"an order's page without a session", "id=" + str(f.bobOrder), ""},
        {"a recharge page without a session", "cId=" + str(f.bob) + "&money=1000", ""},
        {"an order's page under another's session", "id=" + str(f.bobOrder), alice},
        {"a recharge page under another's session", "cId=" + str(f.bob) + "&money=1000", alice},
    };
    for (const auto& p : refused) {
        auto page = open(p.query, p.cookie);
        EXPECT_EQ(page.status, 403) << p.what;
        EXPECT_NE(page.raw.find(fromTheApp), std::string::npos) << p.what;
        // A refused page must not carry a confirm link, since following one needs no session.
        EXPECT_TRUE(link(page.raw, "confirm").empty()) << p.what;
    }
    EXPECT_EQ(open("token=0123456789abcdef0123456789abcdef", "").status, 409);
    EXPECT_EQ(open("token=%3Cscript%3E", "").status, 409);

    // Another customer's order is answered as one that does not exist, so the answer does not
    // confirm that it does. The last case has the right session and therefore gets as far as the
    // amount rule.
    struct Ask {
        const char* what;
        Vars vars;
        std::string cookie;
        const char* cause;
    } asks[] = {
        {"without a session", {{"id", str(f.bobOrder)}}, "", "请先登录"},
        {"another's order", {{"id", str(f.bobOrder)}}, alice, "订单不存在"},
        {"another's recharge", {{"cId", str(f.bob)}, {"money", "10"}}, alice, "请先登录"},
        {"a recharge beyond the rule",
         {{"cId", str(f.bob)}, {"money", "0"}},
         bob,
         wire::rechargeCause(wire::RechargeFault::notPositive)},
    };
    for (const auto& a : asks)
        EXPECT_EQ(s.get("orderform_alipayLink", a.vars, a.cookie).body["cause"], a.cause) << a.what;

    auto asked = s.get("orderform_alipayLink", {{"id", str(f.bobOrder)}}, bob);
    ASSERT_TRUE(asked.body["url"].is_string()) << asked.raw;
    const std::string url = asked.body["url"];
    // No cookie is sent: the link obtained under Bob's session is enough to open the page.
    auto page = s.getPath("/massagist/" + url);
    ASSERT_EQ(page.status, 200) << page.raw;
    EXPECT_NE(page.raw.find("￥198"), std::string::npos);
    EXPECT_NE(follow(link(page.raw, "confirm")).raw.find("支付成功"), std::string::npos);
    EXPECT_EQ(s.orderState(f.bobOrder, bob), "-1");
    // Once used, the link opens nothing.
    EXPECT_EQ(s.getPath("/massagist/" + url).status, 409);
}

// The app checks a recharge's amount with the shared rule before it opens the page; the page
// takes exactly what the rule takes and refuses the rest in the same words.
TEST_F(PaymentPages, RechargeAmountsByTheRuleTheAppShares) {
    using F = wire::RechargeFault;
    // The fen value is compared only where the fault is none. The limit is inclusive: 50000 yuan
    // is 5000000 fen and passes, one fen more is too large. "0.005" counts as too many decimals,
    // not as a non-positive amount.
    struct Case {
        const char* money;
        F fault;
        util::Fen fen;
    } cases[] = {
        {"50000", F::none, 5000000},      {"0.01", F::none, 1},           {"100.5", F::none, 10050},
        {"88.80", F::none, 8880},         {"007", F::none, 700},          {"50000.01", F::tooLarge, 0},
        {"99999999", F::tooLarge, 0},     {"1234567890", F::tooLarge, 0}, {"1.234", F::tooManyDecimals, 0},
        {"0.005", F::tooManyDecimals, 0}, {"0", F::notPositive, 0},       {"0.00", F::notPositive, 0},
        {"", F::notAnAmount, 0},          {"abc", F::notAnAmount, 0},     {"1.", F::notAnAmount, 0},
        {".5", F::notAnAmount, 0},        {"1 ", F::notAnAmount, 0},      {"-1", F::notAnAmount, 0},
        {"1e3", F::notAnAmount, 0},       {"1.2.3", F::notAnAmount, 0},
    };
    for (const auto& c : cases) {
        auto check = wire::checkRecharge(c.money);
        EXPECT_EQ(check.fault, c.fault) << c.money;
        auto page = s.getPath(operationPath("orderform_alipay", {{"cId", str(f.bob)}, {"money", c.money}}), bob);
        if (c.fault == F::none) {
            EXPECT_EQ(check.fen, c.fen) << c.money;
            EXPECT_EQ(page.status, 200) << c.money;
            // The closing "<" pins the end of the amount, so a page showing more digits than
            // expected does not match.
            EXPECT_NE(page.raw.find("￥" + util::yuanText(c.fen) + "<"), std::string::npos) << c.money;
        } else {
            EXPECT_EQ(page.status, 400) << c.money;
            EXPECT_NE(page.raw.find(wire::rechargeCause(c.fault)), std::string::npos) << c.money;
        }
    }
}

// Debian's chromium, headless, loading a page and printing its DOM.
class Browser {
public:
    // Returns the first executable candidate, or empty text, which the browser test takes as the
    // sign to skip.
    static std::string binary() {
        for (const char* p : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
            if (::access(p, X_OK) == 0) return p;
        return "";
    }
    // The process id keeps test processes running side by side out of each other's profile. Two
    // objects in one process would share the directory, and the first destroyed would remove it.
    Browser() : profile_(std::filesystem::temp_directory_path() / ("orvessa-chromium-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(profile_);
    }
    ~Browser() {
        // With an error code remove_all reports failure instead of throwing, which matters in a
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(profile_, ec);
    }
    std::string dumpDom(const std::string& url) {
        // The timeout ends a browser that hangs. Chromium refuses to run as root with its sandbox
        // on, hence the extra flag for that user. The quotes around the address keep the shell
        // from acting on an "&" in its query.
        std::string cmd = "timeout 60 " + binary() + " --headless" + (::geteuid() == 0 ? " --no-sandbox" : "") +
                          " --disable-gpu --disable-background-networking --no-first-run --disable-dev-shm-usage"
                          " --window-size=390,844 --user-data-dir=" +
                          profile_.string() + " --dump-dom '" + url + "' 2>/dev/null";
        std::string out;
        // If the command cannot start, the result is empty; its exit status is not looked at, so a
        // failed load shows up as missing text in the caller's checks.
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buf[4096];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
            ::pclose(p);
        }
        return out;
    }

private:
    std::filesystem::path profile_;
};

TEST_F(PaymentPages, BrowserPaysAnOrderAndRechargesFromOpenToConfirm) {
    if (Browser::binary().empty()) GTEST_SKIP() << "chromium is not installed";
    Browser browser;
    // As the app does: the link asked for under the session, opened in a browser without it.
    auto linkOf = [&](const Vars& vars) {
        auto a = s.get("orderform_alipayLink", vars, bob);
        // A refused request gives an empty link, so the browser then loads the bare base address
        // and the check for the confirm text fails.
        return a.body["url"].is_string() ? a.body["url"].get<std::string>() : "";
    };
    auto page = browser.dumpDom(s.base() + linkOf({{"id", str(f.bobOrder)}}));
    ASSERT_NE(page.find("确认支付"), std::string::npos) << page;
    auto confirm = link(page, "confirm");
    ASSERT_FALSE(confirm.empty()) << page;
    // Loading the confirm link is itself the payment; no click is simulated.
    auto done = browser.dumpDom(s.base() + confirm);
    EXPECT_NE(done.find("支付成功 ￥198"), std::string::npos) << done;
    EXPECT_EQ(s.orderState(f.bobOrder, bob), "-1");

    auto recharge = browser.dumpDom(s.base() + linkOf({{"cId", str(f.bob)}, {"money", "88"}}));
    auto rechargeConfirm = link(recharge, "confirm");
    ASSERT_FALSE(rechargeConfirm.empty()) << recharge;
    EXPECT_NE(browser.dumpDom(s.base() + rechargeConfirm).find("充值成功 ￥88"), std::string::npos);
    // The page is settled; loading the confirm again moves nothing.
    browser.dumpDom(s.base() + rechargeConfirm);
    // A second credit would have made this 176.
    EXPECT_EQ(s.balance(Fixture::bobPhone), 88);
}

} // namespace
} // namespace orvessa::testing
