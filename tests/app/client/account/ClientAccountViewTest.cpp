// The account page: its texts logged in and out, the head it keeps, the balance it follows,
// and the logout that forgets the customer everywhere.
#include "AccountFixture.h"
#include "app/client/ClientMain.h"
#include "app/client/ClientOrder.h"
#include "app/client/account/ClientBalanceView.h"
#include "app/login/LoginView.h"

using namespace app;

namespace {

// Has its own name so that these tests report apart from the Logout suite, which uses the same
// fixture.
class AccountPage : public apptest::AccountFixture {};

TEST_F(AccountPage, ShowsTheCustomerLoggedInAndNothingLoggedOut) {
    struct Case {
        Json fields;
        const char *name, *balance;
    };
    // A null or empty name falls back to the phone number, and a missing balance shows as 0. The
    // balance may come as a number or as text, and both are shown without trailing zeros: "198.50"
    // becomes 198.5.
    const Case cases[] = {
        {{{"name", "王芳"}, {"balance", 100.5}}, "王芳", "100.5"},
        {{{"name", nullptr}}, "13800138000", "0"},
        {{{"name", ""}, {"balance", "198.50"}}, "13800138000", "198.5"},
        {{{"name", "李静"}, {"balance", 0.07}}, "李静", "0.07"},
    };
    http->on(api::customer_logout).json({{"message", "1"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every round ends with a logout, so the texts of one customer must be gone before the
        // next one logs in.
        loginAs(customer(c.fields));
        EXPECT_FALSE(h().visible("ClientAccountView.myPage.unlogMc"));
        EXPECT_EQ(h().text("ClientAccountView.myPage.nameTxt"), c.name);
        EXPECT_EQ(h().text("ClientAccountView.myPage.moneyTxt"), c.balance);
        logoutFromBalance();
        EXPECT_TRUE(h().visible("ClientAccountView.myPage.unlogMc"));
        EXPECT_EQ(h().text("ClientAccountView.myPage.nameTxt"), "");
        EXPECT_EQ(h().text("ClientAccountView.myPage.moneyTxt"), "");
    }
}

TEST_F(AccountPage, EveryTapWhileLoggedOutOpensTheLogin) {
    openAccountLoggedOut();
    for (const char* control : {"btn1", "btn2", "btn3", "btn4", "btn5", "unlogMc", "titleBar"}) {
        SCOPED_TRACE(control);
        tapOn(std::string("ClientAccountView.myPage.") + control);
        passTransition();
        EXPECT_TRUE(h().exists("LoginView"));
        // One page on the stack is the account page itself. A larger number would mean that the
        // tapped entry had opened its page as well as the login.
        EXPECT_EQ(account()->nav->size(), 1u) << "no page opened behind the login";
        // The login is closed before the next control is tapped, as it lies over the account page.
        back();
        passTransition();
        EXPECT_FALSE(h().exists("LoginView"));
    }
}

TEST_F(AccountPage, EntriesOpenTheirPagesOnTheTabsStack) {
    const std::pair<const char*, const char*> entries[] = {{"btn1", "ClientBalanceView"},
                                                           {"btn2", "ClientAddressListView"},
                                                           {"btn3", "ClientInfoView"},
                                                           {"btn4", "ClientCouponView"},
                                                           {"btn5", "ClientCollectView"}};
    // The five pages send requests of their own when they open, and this test scripts no answers
    // for them, so a request without a script must not fail it.
    http->failUnscripted = false;
    loginAs(customer({{"balance", 12}}));
    for (auto [control, page] : entries) {
        SCOPED_TRACE(page);
        tapOn(std::string("ClientAccountView.myPage.") + control);
        passTransition();
        EXPECT_TRUE(h().visible(page));
        EXPECT_FALSE(h().visible("ClientAccountView"));
        // Each page has to leave the stack before the next entry is tapped; the final size of 1
        // shows that none stayed behind.
        back();
        passTransition();
        EXPECT_FALSE(h().exists(page));
        EXPECT_TRUE(h().visible("ClientAccountView.myPage.btn1"));
    }
    EXPECT_EQ(account()->nav->size(), 1u);
}

// A holder shows the current head or nothing: a refresh replaces it, the logout and a login
// without a photo empty it.
TEST_F(AccountPage, HeadHolderShowsExactlyTheCurrentHead) {
    const std::string holder = "ClientAccountView.myPage.headMc";
    // The server keeps heads of 256 x 256.
    http->on("c1.jpg").body(jpegOf(256, 256, 0xFF2266AA));
    http->on(api::customer_logout).json({{"message", "1"}});
    loginAs(customer({{"photo", "images/head/c1.jpg"}}));
    ASSERT_TRUE(Globe::HEAD_BMD);
    // The 256 by 256 picture is scaled down once, and the shared copy in Globe is already at the
    // size the holders show.
    EXPECT_EQ(Globe::HEAD_BMD->width, head::SIDE);
    EXPECT_EQ(Globe::HEAD_BMD->height, head::SIDE);
    EXPECT_NE(Globe::HEAD_BMD->at(99, 99), 0xFFFFFFFFu) << "fitted whole, not cut to its corner";
    EXPECT_EQ(headsIn(holder), 1);
    // The favourite-technician refresh shares the name: it too leaves one picture.
    for (int i = 0; i < 3; ++i) orvessa::pushBackEvent(Globe::SER_REFRESH);
    EXPECT_EQ(headsIn(holder), 1);

    logoutFromBalance();
    EXPECT_FALSE(Globe::HEAD_BMD);
    EXPECT_EQ(headsIn(holder), 0);

    // Logging in after the logout shows that a record without a photo does not bring the earlier
    // head back.
    loginAs(customer({{"photo", nullptr}}));
    EXPECT_FALSE(Globe::HEAD_BMD);
    EXPECT_EQ(headsIn(holder), 0);
}

TEST_F(AccountPage, BalanceFollowsPaymentsToTheFen) {
    struct Case {
        double shown, paid;
        const char* left;
    };
    // The last case is the one that needs rounding: 0.3 less 0.1 is 0.19999999999999998 in
    // doubles, yet the page must show 0.2.
    const Case cases[] = {{200, 198.5, "1.5"}, {100.5, 30, "70.5"}, {100, 30, "70"}, {0.3, 0.1, "0.2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        loginAs(customer({{"balance", c.shown}}));
        tapOn("ClientAccountView.myPage.btn1");
        passTransition();
        BalanceEvent paid(BalanceEvent::MinBalance, c.paid);
        // The balance page is open when the event arrives and the account page lies beneath it.
        // Both must follow, so the account page is read after going back.
        orvessa::pushEvent(paid);
        EXPECT_EQ(h().text("ClientBalanceView.myPage.moneyTxt"), c.left);
        back();
        passTransition();
        EXPECT_EQ(h().text("ClientAccountView.myPage.moneyTxt"), c.left);
    }
    // A recharge's refresh re-reads the record.
    Globe::USER_OBJ["balance"] = "88.8";
    // The event carries an amount of 0, so the 88.8 can come from nowhere but the record.
    BalanceEvent added(BalanceEvent::AddBalance, 0);
    orvessa::pushEvent(added);
    EXPECT_EQ(h().text("ClientAccountView.myPage.moneyTxt"), "88.8");
}

// The parameter says whether the server answers the logout; every check below holds for both
// values.
class Logout : public apptest::AccountFixture, public ::testing::WithParamInterface<bool> {};

// With the server's answer or without it, the customer is forgotten here and every page that
// showed them goes, in every tab.
TEST_P(Logout, ForgetsTheCustomerAndClosesEveryTabsPages) {
    const bool serverAnswers = GetParam();
    if (serverAnswers)
        http->on(api::customer_logout).json({{"message", "1"}});
    else
        http->on(api::customer_logout).fail();
    http->on("c1.jpg").body(jpegOf(100, 100));
    loginAs(customer({{"photo", "images/head/c1.jpg"}, {"balance", 10}}));
    // This is what loginAs typed into the code field. It is checked here so that the empty value
    // after the logout proves something.
    ASSERT_EQ(Globe::CUR_PASSWORD, "secret88");
    // Pages left open in the other tabs: one on the home tab's stack, one beside the order list.
    auto home = Cmain::myMain.lock();
    // Pushed on the home tab's stack, this page makes it two deep, and the logout must bring it
    // back to one.
    home->nav->push(std::make_shared<ClientTabTitleView>("旧页面"));
    auto order = Cmain::myOrder.lock();
    // This page is a child of the order tab itself and not on a page stack, so emptying the stacks
    // alone would leave it open. The pointer is kept to ask the page afterwards whether it has
    // left.
    auto detail = order->addChild(std::make_shared<ClientTabTitleView>("订单详情"));
    passTransition();

    logoutFromBalance();
    passTransition();
    // One request in both cases: a failed logout is not sent again, and the customer is forgotten
    // all the same.
    EXPECT_EQ(http->requestsFor(api::customer_logout).size(), 1u);
    EXPECT_FALSE(Globe::loggedIn());
    EXPECT_EQ(Globe::CUR_PASSWORD, "");
    EXPECT_FALSE(Globe::HEAD_BMD);
    EXPECT_EQ(home->nav->size(), 1u);
    // The home tab's first page was covered by the pushed one, so it has to be made visible again
    // as well.
    EXPECT_TRUE(home->myPage->visible);
    EXPECT_TRUE(static_cast<MySprite&>(*detail).hasLeft());
    EXPECT_FALSE(h().exists("ClientBalanceView"));
    EXPECT_TRUE(h().visible("ClientAccountView.myPage.unlogMc"));
    EXPECT_EQ(h().text("ClientAccountView.myPage.nameTxt"), "");
}

// Bool() runs the suite once with false and once with true.
INSTANTIATE_TEST_SUITE_P(ServerAnswersOrNot, Logout, ::testing::Bool());

} // namespace
