// The current order: what it shows in each state, start and finish, the additional amount,
// and the way back when there is nothing to do.

#include "ServiceFixture.h"
#include "app/AttView.h"
#include "app/service/ServiceCurrentOrderView.h"

namespace apptest {
namespace {

using app::ServiceCurrentOrderView;
namespace api = app::api;

// Drives the technician's current-order page through the whole app: each test scripts the server's
// answers, opens the page from the home's moneyBtn, taps or types, and then checks both what is
// shown and what was sent. openWith sets up the page on a given order, tapButton reaches the
// buttons, and text and shows read fields under the common prefix P. The table-driven tests repeat
// the full opening for each case within one test, so scripts and recorded requests from earlier
// cases are still there when a later one runs.
class CurrentOrder : public ServiceFixture {
protected:
    static constexpr const char* P = "ServiceCurrentOrderView.myPage.info.";
    // The workspace has to be open before the order is scripted. In a test's first call the home's
    // own check therefore still gets the fixture's answer without an order, and the page's request
    // is the one that finds it.
    void openWith(const Json& order) {
        openWorkspace();
        advance(app::AttView::HIDE_MS + 100);
        http->on(api::orderform_findCurrentOrderform).json({{"message", "1"}, {"orderform", order}});
        openFromHome("moneyBtn");
    }
    /// The buttons lie below the window: the content is dragged up first.
    void tapButton(const char* button) {
        h().drag(std::string(P) + "backMc", 0, -500);
        runOut();
        h().tap(std::string(P) + button);
    }
    std::string text(const std::string& field) { return h().text(P + field); }
    // The buttons lie below the window until the content is dragged up.
    bool shows(const std::string& control) { return h().find(P + control).visible; }
};

TEST_F(CurrentOrder, ShowsTheOrderAndOnlyTheActionItsStateAllows) {
    struct Case {
        const char* state;
        bool start, finish;
    };
    // State -1 offers only the start button, 0 only the finish button, and the other four states
    // neither.
    const Case cases[] = {{"-1", true, false}, {"0", false, true},  {"-3", false, false},
                          {"2", false, false}, {"1", false, false}, {"-2", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        openWith(order("9", c.state));
        EXPECT_EQ(h().text("ServiceCurrentOrderView.myPage.titleBar.titleTxt"), "我的订单");
        EXPECT_EQ(shows("btn1"), c.start);
        EXPECT_EQ(shows("btn2"), c.finish);
        EXPECT_EQ(text("stateTxt"), "");
        EXPECT_EQ(text("nameTxt"), "王芳");
        EXPECT_EQ(text("proTxt"), "中式推拿/60min");
        // The fixture's project costs 198 while the order's mony is 178, so swapping moneyTxt and
        // money1Txt would fail here.
        EXPECT_EQ(text("moneyTxt"), "￥ 198");
        EXPECT_EQ(text("serTxt"), "李师傅");
        // The record's 2026-03-09T10:30:00 loses its T and its seconds.
        EXPECT_EQ(text("dateTxt"), "2026-03-09 10:30");
        EXPECT_EQ(text("money1Txt"), "￥ 178");
        EXPECT_EQ(text("youhuiTxt"), "20元优惠券");
        EXPECT_EQ(text("addressTxt"), "上海市 杨浦区 国定路 8 号");
    }
}

TEST_F(CurrentOrder, CouponsAndMissingFields) {
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        const char* field;
        const char* shown;
    };
    const Case cases[] = {
        {"rate coupon",
         [](Json& o) {
             // A coupon of type 1 is a rate shown in tenths, so 0.8 becomes 8折. The fixture's type
             // 0 coupon shows its value as an amount instead.
             o["coupons"] = {{"type", "1"}, {"value", 0.8}};
         },
         "youhuiTxt", "8折优惠券"},
        {"no coupon", [](Json& o) { o.erase("coupons"); }, "youhuiTxt", ""},
        {"no amount", [](Json& o) { o.erase("mony"); }, "money1Txt", "￥ 0"},
        {"no project keeps the artwork text", [](Json& o) { o["projects"] = Json::array(); }, "proTxt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case changes a fresh order, so a field erased by one case is back for the next.
        auto o = order("9", "0");
        c.change(o);
        openWith(o);
        EXPECT_EQ(text(c.field), c.shown);
    }
}

TEST_F(CurrentOrder, StartThenFinishWithoutReloading) {
    openWith(order("9", "-1"));
    // hold() keeps the answer back until release(), which leaves the first request pending while
    // the second tap arrives.
    http->on(api::orderform_underWay).hold().json({{"message", "1"}});
    tapButton("btn1");
    // The content is already dragged up by tapButton, so this tap goes straight to the button.
    h().tap(std::string(P) + "btn1");
    settle();
    EXPECT_EQ(http->requestsFor(api::orderform_underWay).size(), 1u) << "a tap while pending is ignored";
    http->release(api::orderform_underWay);
    settle();
    EXPECT_EQ(http->last(api::orderform_underWay)->var("id"), "9");
    EXPECT_EQ(toast(), ServiceCurrentOrderView::STARTED_TEXT);
    // The page swaps its buttons from the answer to the start request alone. The request count
    // below proves that it did not fetch the order again.
    EXPECT_FALSE(shows("btn1"));
    EXPECT_TRUE(shows("btn2"));
    EXPECT_EQ(http->requestsFor(api::orderform_findCurrentOrderform).size(), 2u) << "home's check and the page's";
}

TEST_F(CurrentOrder, FinishSendsTheAmountAsTypedDigitsOnly) {
    struct Case {
        const char* typed;
        const char* sent;
    };
    // Everything but digits is dropped, the decimal point included: 3a0.5 becomes 305. An empty
    // field is sent as empty text, not as 0.
    const Case cases[] = {{"", ""}, {"30", "30"}, {"3a0.5", "305"}, {"1234567", "1234567"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        openWith(order("9", "0"));
        if (*c.typed) h().type(std::string(P) + "money2Txt", c.typed);
        EXPECT_EQ(text("money2Txt"), c.sent);
        http->on(api::orderform_finishOrderform).json({{"message", "1"}});
        tapButton("btn2");
        settle();
        // Requests from earlier cases stay recorded, but each case expects a different addMoney,
        // so a leftover request could not pass for this one.
        auto sent = http->last(api::orderform_finishOrderform);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->var("id"), "9");
        EXPECT_EQ(sent->var("tId"), "3");
        EXPECT_EQ(sent->var("addMoney"), c.sent);
        EXPECT_EQ(toast(), ServiceCurrentOrderView::FINISHED_TEXT);
        EXPECT_FALSE(shows("btn2")) << "no second finish";
        advance(5000);
        EXPECT_EQ(toast(), ServiceCurrentOrderView::FINISHED_TEXT) << "stays until tapped";
        tap(h().find("myAtt.myPage.bg")); // the box: taps pass through the dim around it
        runOut();
        EXPECT_FALSE(h().exists("ServiceCurrentOrderView"));
        EXPECT_TRUE(h().visible("ServiceMainView"));
    }
}

TEST_F(CurrentOrder, ARefusedFinishKeepsTheButton) {
    openWith(order("9", "0"));
    // The refusal brings its own cause, which the toast shows after a carriage return. The button
    // stays, so the technician can try again.
    http->on(api::orderform_finishOrderform).json({{"message", "0"}, {"cause", "订单状态已变化"}});
    tapButton("btn2");
    settle();
    EXPECT_EQ(toast(), "\r订单状态已变化");
    EXPECT_TRUE(shows("btn2"));
}

TEST_F(CurrentOrder, NothingToDoGoesBackOnTheToastsTap) {
    struct Case {
        const char* what;
        Json answer;
    };
    // A successful answer without an orderform and a refusal end the same way: the same toast, no
    // buttons, and a tap that leads back to the home.
    const Case cases[] = {{"no order", {{"message", "1"}}}, {"refused", {{"message", "0"}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openWorkspace();
        advance(app::AttView::HIDE_MS + 100);
        http->on(api::orderform_findCurrentOrderform).json(c.answer);
        openFromHome("moneyBtn");
        EXPECT_EQ(toast(), ServiceCurrentOrderView::NOTHING_TEXT);
        EXPECT_FALSE(shows("btn1"));
        EXPECT_FALSE(shows("btn2"));
        tap(h().find("myAtt.myPage.bg")); // the box: taps pass through the dim around it
        runOut();
        EXPECT_FALSE(h().exists("ServiceCurrentOrderView"));
        EXPECT_TRUE(h().visible("ServiceMainView"));
    }
}

TEST_F(CurrentOrder, KeyboardMovesTheAppUpOverTheAmountAndBackWhenItCloses) {
    openWith(order("9", "0"));
    h().tap(std::string(P) + "money2Txt");
    h().keyboard(true, 600);
    settle();
    // Only the direction of the move is checked, not its size. Once the keyboard closes, the root
    // must be back at exactly 0.
    EXPECT_LT(app::orvessa::root()->y, 0);
    h().keyboard(false);
    settle();
    EXPECT_EQ(app::orvessa::root()->y, 0);
}

} // namespace
} // namespace apptest
