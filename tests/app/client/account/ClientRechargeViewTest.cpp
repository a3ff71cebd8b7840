// The recharge: the amount read whole, the payment page, and the refresh back from it.
#include "AccountFixture.h"
#include "app/client/account/ClientRechargeView.h"
#include "app/manager/UrlManager.h"

using namespace app;

namespace {

// Tests the customer's recharge on two levels: the amount reader as a plain static call, and the
// pages driven by taps against scripted server answers. The reader tests pair typed text with the
// expected plain amount or refusal. The page tests share openPayment, which logs in, walks from
// the account page through the balance page to the recharge page and submits an amount. From there
// one test follows the amount into the payment request, and the other follows the way back, where
// a fresh login renews the balance.
TEST(RechargeAmount, IsReadWholeAndWrittenPlain) {
    const std::pair<const char*, const char*> good[] = {
        {"007.50", "7.5"}, {"50", "50"}, {" 50 ", "50"}, {"0.01", "0.01"}, {"12.3", "12.3"}, {"50000", "50000"},
    };
    for (auto [typed, money] : good) {
        SCOPED_TRACE(typed);
        const auto a = ClientRechargeView::readAmount(typed);
        EXPECT_EQ(a.money, money);
        EXPECT_EQ(a.refusal, "");
    }
    const std::pair<const char*, const char*> refused[] = {
        {"1 2", ClientRechargeView::BAD_AMOUNT_TEXT},  {"0", ClientRechargeView::BAD_AMOUNT_TEXT},
        {"0.00", ClientRechargeView::BAD_AMOUNT_TEXT}, {"", ClientRechargeView::BAD_AMOUNT_TEXT},
        {" ", ClientRechargeView::BAD_AMOUNT_TEXT},    {"1.2.3", ClientRechargeView::BAD_AMOUNT_TEXT},
        {".5", ClientRechargeView::BAD_AMOUNT_TEXT},   {"5.", ClientRechargeView::BAD_AMOUNT_TEXT},
        {"0.001", "\r充值金额最多两位小数！"},         {"50000.01", "\r单次充值不能超过50000元！"},
    };
    // A refusal comes with an empty amount, so exactly one of the two fields is filled in every
    // row of both tables. The limits are tried from both sides: 0.01 passes but 0.001 has a third
    // decimal, and 50000 passes but 50000.01 is over.
    for (auto [typed, told] : refused) {
        SCOPED_TRACE(typed);
        const auto a = ClientRechargeView::readAmount(typed);
        EXPECT_EQ(a.money, "");
        EXPECT_EQ(a.refusal, told);
    }
}

class Recharge : public apptest::AccountFixture {
protected:
    // The link answer is scripted before the submitting tap that asks for it. The walk starts at
    // the account page, so a caller must have left the balance page first. The balance of 100 set
    // here is what the failed refreshes below must still show.
    void openPayment(const char* typed) {
        http->on(api::orderform_alipayLink).json({{"message", "1"}, {"url", "orderform_alipay?token=t1"}});
        loginAs(customer({{"balance", 100}}));
        tapOn("ClientAccountView.myPage.btn1");
        passTransition();
        tapOn("ClientBalanceView.myPage.btn2");
        passTransition();
        h().type("ClientRechargeView.myPage.moneyTxt", typed);
        tapOn("ClientRechargeView.myPage.btn1");
        runOut();
    }
};

TEST_F(Recharge, AsksForThePaymentPageWithThePlainAmount) {
    loginAs(customer({}));
    tapOn("ClientAccountView.myPage.btn1");
    passTransition();
    tapOn("ClientBalanceView.myPage.btn2");
    passTransition();
    // Submitting with nothing typed must stop at the notice, before a request goes out. The two
    // backs afterwards return to the account page, where openPayment begins.
    tapOn("ClientRechargeView.myPage.btn1");
    EXPECT_EQ(toast(), ClientRechargeView::NO_AMOUNT_TEXT);
    EXPECT_TRUE(http->requestsFor(api::orderform_alipayLink).empty());
    back();
    passTransition();
    back();
    passTransition();

    openPayment("007.50");
    auto asked = http->last(api::orderform_alipayLink);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->var("money"), "7.5");
    EXPECT_EQ(asked->var("cId"), "c1");
    ASSERT_EQ(webView.opened.size(), 1u);
    // The server answers with a relative link, so the page opened is the base address joined with
    // it.
    EXPECT_EQ(webView.opened.back(), Globe::baseAddress() + "orderform_alipay?token=t1");
    EXPECT_TRUE(h().visible("payFrame"));
}

TEST_F(Recharge, RefreshLoginReturnsToTheBalanceWhateverItAnswers) {
    struct Case {
        const char* name;
        std::function<void(support::ScriptedHttp::Script&)> answer;
        const char* balance;
    };
    const Case cases[] = {
        {"logged in again",
         [](auto& s) {
             s.json({{"message", "1"}, {"type", "customer"}, {"customer", {{"id", "c1"}, {"balance", 107.5}}}});
         },
         "107.5"},
        {"refused (the password changed)",
         [](auto& s) {
             s.json({{"message", "0"}, {"cause", "密码错误"}});
         },
         "100"},
        {"no network", [](auto& s) { s.fail(); }, "100"},
        {"no answer", [](auto& s) { s.silence(); }, "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // From the second case on, the case before has ended on the balance page. It is left here
        // so that openPayment can tap the account page again.
        if (h().exists("ClientBalanceView")) {
            back();
            passTransition();
        }
        openPayment("7.5");
        // Counted after openPayment, so logins made by earlier cases do not enter the comparison
        // below.
        const auto logins = http->requestsFor(api::customer_login).size();
        // The answer is held back so that the second back really falls while the refresh is
        // running.
        c.answer(http->on(api::customer_login).hold());
        back();
        settle();
        back(); // a second back while the refresh runs sends no second login
        settle();
        EXPECT_EQ(http->requestsFor(api::customer_login).size(), logins + 1);
        auto sent = http->last(api::customer_login);
        EXPECT_EQ(sent->var("phoneNum"), "13800138000");
        EXPECT_EQ(sent->var("password"), "secret88");
        http->release(api::customer_login);
        runOut();
        // Moves the clock past the request time limit, which is how the case without an answer
        // comes to its end. The other cases are over by then.
        advance(UrlManager::TIME_LIMIT_MS + 100);
        runOut();
        EXPECT_FALSE(h().exists("ClientRechargeView"));
        EXPECT_FALSE(webView.isOpen());
        EXPECT_TRUE(h().visible("ClientBalanceView"));
        // Both pages must agree: 107.5 when the login answers with a new balance, and the old 100
        // when it is refused, fails or stays silent.
        EXPECT_EQ(h().text("ClientBalanceView.myPage.moneyTxt"), c.balance);
        EXPECT_EQ(h().text("ClientAccountView.myPage.moneyTxt"), c.balance);
    }
}

} // namespace
