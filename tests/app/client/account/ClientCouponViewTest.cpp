// The coupon lists (three tabs, one row per copy) and the add-coupon page.
#include "AccountFixture.h"
#include "app/client/account/ClientCouponView.h"
#include "app/client/account/ClientNewCouponView.h"
#include "display/Clip.h"

using namespace app;

namespace {

// Opens the coupon pages through the account fixture and reads them row by row. Rows are named
// coupon0, coupon1 and so on within the tab that is showing, so the same name means a different
// coupon after a tab switch.
class Coupons : public apptest::AccountFixture {
protected:
    // Wraps rows in the success envelope that the three list operations share.
    static Json listOf(Json rows) { return {{"message", "1"}, {"pagination", {{"rows", rows}}}}; }
    std::string row(int i, const char* field) { return h().text("coupon" + std::to_string(i) + "." + field); }
    // The state number of a row equals the number of its tab: 1 used, 2 usable, 3 out of date.
    int rowState(int i) { return h().get<display::Clip>("coupon" + std::to_string(i)).currentState(); }
};

TEST_F(Coupons, RowsNameEachCopyInItsTab) {
    // One coupon with two copies makes two rows. The first copy has its own end date; the second
    // has null and falls back to the coupon's.
    const Json amount = {{"type", "0"},
                         {"value", 20},
                         {"lmt", 100},
                         {"endTime", "2026-06-30T23:59:59"},
                         {"customerCouponses", Json::array({{{"id", "cc1"}, {"endTime", "2026-03-05T00:00:00"}},
                                                            {{"id", "cc2"}, {"endTime", nullptr}}})}};
    // Type and value come here in the other form, a number and a string. The rate 0.85 shows as
    // 8.5, the tenfold figure, and a null limit reads as valid for any amount. The copy has no
    // endTime key at all, which counts like null.
    const Json rate = {{"type", 1},
                       {"value", "0.85"},
                       {"lmt", nullptr},
                       {"endTime", "2027-12-01T00:00:00"},
                       {"customerCouponses", Json::array({{{"id", "cc3"}}})}};
    const Json noCopies = {
        {"type", "0"}, {"value", 5}, {"endTime", "2026-01-01T00:00:00"}, {"customerCouponses", Json::array()}};
    http->on(api::coupons_showUsedCouponses).json(listOf(Json::array({amount})));
    http->on(api::coupons_showViableCouponses).json(listOf(Json::array({rate, noCopies})));
    http->on(api::coupons_showOutOfDateCouponses).json(listOf(Json::array()));
    openCoupons();
    runOut();
    std::vector<std::string> order;
    // Keeps the coupon requests alone, by prefix, since opening the account also sends others. The
    // exact comparison after it shows that each list is read once, in the order of the tabs.
    for (const auto& r : http->requests())
        if (r.operation.rfind("coupons_", 0) == 0) order.push_back(r.operation);
    EXPECT_EQ(order, (std::vector<std::string>{api::coupons_showUsedCouponses, api::coupons_showViableCouponses,
                                               api::coupons_showOutOfDateCouponses}));
    EXPECT_EQ(http->last(api::coupons_showUsedCouponses)->var("cId"), "c1");

    struct Row {
        int tab, index;
        const char *title, *money, *des, *date;
    };
    // Dates lose their leading zeros: 2026-03-05 shows as 2026.3.5.
    const Row rows[] = {
        {1, 0, "元优惠券", "20", "满100减20", "2026.3.5"},
        {1, 1, "元优惠券", "20", "满100减20", "2026.6.30"}, // the copy's end missing: the coupon's
        {2, 0, "折优惠券", "8.5", "全场通用", "2027.12.1"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.tab) + "/" + std::to_string(r.index));
        // Tab 1 is already in front when the page opens, so its rows are read without a tap.
        if (r.tab != 1) tapOn("ClientCouponView.myPage.titleBar" + std::to_string(r.tab));
        EXPECT_EQ(row(r.index, "titleTxt"), r.title);
        EXPECT_EQ(row(r.index, "moneyTxt"), r.money);
        EXPECT_EQ(row(r.index, "desTxt"), r.des);
        EXPECT_EQ(row(r.index, "dateTxt"), r.date);
        EXPECT_EQ(rowState(r.index), r.tab) << "the look tells the lists apart";
    }
    // Tab 2 is still showing from the last case. Its answer held two coupons, but only the one
    // with a copy has a row.
    EXPECT_FALSE(h().visible("coupon1")) << "a coupon without copies gives no row";
    tapOn("ClientCouponView.myPage.titleBar3");
    EXPECT_FALSE(h().visible("coupon0"));
    EXPECT_TRUE(h().visible("emptyTxt"));
    EXPECT_EQ(h().text("emptyTxt"), ClientCouponView::EMPTY_TEXT);
    EXPECT_EQ(http->requestsFor(api::coupons_showViableCouponses).size(), 1u) << "a tab switch does not reload";

    // Reloads the usable list alone: its count goes to two while the other two lists stay at their
    // first read.
    orvessa::pushBackEvent(Globe::COUPON_REFRESH);
    runOut();
    EXPECT_EQ(http->requestsFor(api::coupons_showViableCouponses).size(), 2u);
    EXPECT_EQ(http->requestsFor(api::coupons_showUsedCouponses).size(), 1u);
    EXPECT_EQ(http->requestsFor(api::coupons_showOutOfDateCouponses).size(), 1u);
}

TEST_F(Coupons, AddingACode) {
    struct Case {
        const char* name;
        const char* typed; // nullptr: the field untouched
        Json answer;
        const char* told;
        // sent: a request must go out. left: the page must close and the list behind it must be
        // read again.
        bool sent, left;
    };
    // The order matters, as the cases share one open page. "untouched" has to come before any case
    // that erases the field, and "added" has to be last because it closes the page. A refusal's
    // cause is told with a carriage return in front; without a cause a fixed text stands in.
    const Case cases[] = {
        {"untouched", nullptr, nullptr, ClientNewCouponView::NO_CODE_TEXT, false, false},
        {"emptied", "", nullptr, ClientNewCouponView::NO_CODE_TEXT, false, false},
        {"refused", "ABC123", {{"message", "0"}, {"cause", "优惠码无效"}}, "\r优惠码无效", true, false},
        {"refused without a cause", "ABC123", {{"message", "0"}}, ClientNewCouponView::REFUSED_TEXT, true, false},
        {"added", "518518", {{"message", "1"}}, ClientNewCouponView::ADDED_TEXT, true, true},
    };
    // Requests that this test has no answer for must not fail it.
    http->failUnscripted = false;
    http->on(api::coupons_showViableCouponses).json(listOf(Json::array()));
    openNewCoupon();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null answer marks a case that must stop before sending, so there is nothing to script.
        if (!c.answer.is_null()) http->on(api::customer_addCoupons).json(c.answer);
        // The totals grow from case to case, so each case is measured against the counts taken
        // just before it.
        const auto sentBefore = http->requestsFor(api::customer_addCoupons).size();
        const auto listedBefore = http->requestsFor(api::coupons_showViableCouponses).size();
        if (c.typed) {
            h().erase("ClientNewCouponView.myPage.codeTxt");
            h().type("ClientNewCouponView.myPage.codeTxt", c.typed);
        }
        stage->setFocus(nullptr);
        tapOn("ClientNewCouponView.myPage.btn1");
        settle();
        EXPECT_EQ(http->requestsFor(api::customer_addCoupons).size(), sentBefore + (c.sent ? 1 : 0));
        // Guarded by sent, because the first two cases have no request to look at.
        if (c.sent) { EXPECT_EQ(http->last(api::customer_addCoupons)->var("couponsCode"), c.typed); }
        EXPECT_EQ(toast(), c.told);
        passTransition();
        EXPECT_EQ(h().exists("ClientNewCouponView"), !c.left);
        EXPECT_EQ(http->requestsFor(api::coupons_showViableCouponses).size(), listedBefore + (c.left ? 1 : 0));
        // Clears the toast before the next case, which could otherwise read the text of this one.
        advance(AttView::HIDE_MS + 100);
    }
    EXPECT_TRUE(h().visible("ClientCouponView"));
}

// From a booking's coupon choice the same page adds the code and returns to the choice, which
// lists the coupons again.
TEST_F(Coupons, AddingACodeFromABookingReturnsToItsChoice) {
    http->on(api::coupons_showViableCouponses).json(listOf(Json::array()));
    http->on(api::customer_addCoupons).json({{"message", "1"}});
    http->failUnscripted = false; // the booking's price, which this does not look at
    openAppointment();
    // Opens the coupon choice of the booking, over which the add page is then laid.
    tapOn("content.btn6");
    passTransition();
    ASSERT_TRUE(h().visible("MainCouponView"));
    tapOn("MainCouponView.myPage.titleBar.addBtn");
    passTransition();
    ASSERT_TRUE(h().visible("ClientNewCouponView"));
    // The choice is hidden rather than gone: both ways out of the add page, back and a successful
    // add, have to show it again.
    EXPECT_FALSE(h().visible("MainCouponView"));
    back();
    passTransition();
    EXPECT_FALSE(h().exists("ClientNewCouponView"));
    EXPECT_TRUE(h().visible("MainCouponView")) << "back returns to the choice";

    tapOn("MainCouponView.myPage.titleBar.addBtn");
    passTransition();
    // Counted after the first round trip and with the add page open, so the one extra read at the
    // end can only come from adding the code.
    const auto listed = http->requestsFor(api::coupons_showViableCouponses).size();
    h().type("ClientNewCouponView.myPage.codeTxt", "518518");
    tapOn("ClientNewCouponView.myPage.btn1");
    settle();
    EXPECT_EQ(toast(), ClientNewCouponView::ADDED_TEXT);
    passTransition();
    EXPECT_FALSE(h().exists("ClientNewCouponView"));
    EXPECT_TRUE(h().visible("MainCouponView"));
    EXPECT_EQ(http->requestsFor(api::coupons_showViableCouponses).size(), listed + 1);
}

} // namespace
