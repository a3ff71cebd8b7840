// The technician's workspace: the home, its busy badge and position report, the way to every
// page and back, and the logout to the customer shell.

#include "ServiceFixture.h"
#include "app/service/ServiceMainView.h"

namespace apptest {
namespace {

using app::Globe;
namespace api = app::api;

// The subclass is empty on purpose: it gives these tests a suite name of their own, while http,
// h(), tapOn() and the other helpers come from ServiceFixture.
class Workspace : public ServiceFixture {};

TEST_F(Workspace, HomeShowsTheTechnicianWhereHeIsAndReportsThePosition) {
    openWorkspace();
    EXPECT_TRUE(h().visible("ServiceMainView"));
    EXPECT_FALSE(h().visible("Cmain")) << "the customer shell stays hidden";
    EXPECT_EQ(h().text("ServiceMainView.myPage.titleBar.titleTxt"), "我的首页");
    EXPECT_FALSE(h().visible("ServiceMainView.myPage.titleBar.backBtn"));
    EXPECT_FALSE(h().visible("ServiceMainView.myPage.titleBar.addBtn"));
    EXPECT_EQ(h().text("ServiceMainView.myPage.nameTxt"), "李师傅");
    EXPECT_EQ(h().text("ServiceMainView.myPage.addressTxt"), "上海市杨浦区国定路");
    auto update = http->last(api::technician_update);
    // This is an ASSERT because the lines below dereference the request, and a missing one would
    // crash the run instead of failing the test.
    ASSERT_TRUE(update);
    EXPECT_EQ(update->var("id"), "3");
    // The position is compared as text, so another number of decimals fails here even when the
    // place is the same.
    EXPECT_EQ(update->var("latitude"), "31.30498");
    EXPECT_EQ(update->var("longitude"), "121.52634");
    auto check = http->last(api::orderform_findCurrentOrderform);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->var("tId"), "3");
    EXPECT_EQ(check->var("rows"), "20");
}

TEST_F(Workspace, BusyBadgeFollowsTheCurrentOrdersState) {
    struct Case {
        const char* what;
        Json answer;
        // This state is forced onto the badge before the answer comes, so the case can tell a
        // change from a badge left alone.
        bool busyBefore;
        bool busy;
    };
    // Every accepted answer starts from the opposite of the expected badge, so an answer that did
    // nothing would fail. A refused one runs from both states, because a single run could pass by
    // forcing the badge one way.
    const Case cases[] = {
        {"under way", {{"message", "1"}, {"orderform", order("9", "0")}}, false, true},
        {"paid, not started", {{"message", "1"}, {"orderform", order("9", "-1")}}, true, false},
        {"finished, amount due", {{"message", "1"}, {"orderform", order("9", "2")}}, true, false},
        {"no current order", {{"message", "1"}}, true, false},
        {"refused: unchanged", {{"message", "0"}}, true, true},
        {"refused: unchanged", {{"message", "0"}}, false, false},
    };
    openWorkspace();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto home = workspace()->myPage.lock();
        h().find("ServiceMainView.myPage.busyMc").visible = c.busyBefore;
        http->on(api::orderform_findCurrentOrderform).json(c.answer);
        // Relocating starts the whole chain again: a new fix, the position report, then the check
        // that reads the answer set above.
        tapOn("ServiceMainView.myPage.relocationBtn");
        runOut();
        EXPECT_EQ(h().find("ServiceMainView.myPage.busyMc").visible, c.busy);
    }
}

TEST_F(Workspace, AFailedPositionReportSkipsTheCheck) {
    // The failure has to be set before the workspace opens, since opening it already sends the
    // first report.
    http->on(api::technician_update).fail();
    openWorkspace();
    EXPECT_TRUE(http->requestsFor(api::orderform_findCurrentOrderform).empty());
}

TEST_F(Workspace, EachEntryOpensItsPageAndBackReturnsToWhereItCameFrom) {
    // One row in the list is enough to give the order page its order0, which the detail case taps.
    http->on(api::orderform_pageQueryByTechnicianAndState)
        .json({{"message", "1"}, {"pagination", {{"rows", Json::array({order("9", "-3")})}}}});
    http->on(api::orderform_findById).json({{"message", "1"}, {"orderform", order("9", "-3")}});
    http->on(api::technician_findIncomeAndRanking).json({{"message", "1"}});
    http->on(api::comment_findCommentByTechnicianId).json({{"message", "1"}, {"comments", Json::array()}});
    http->on(api::comment_queryAppraise).json({{"message", "1"}, {"comment", Json::object()}});
    http->on(api::customer_findByTechnician).json({{"message", "1"}, {"pagination", {{"rows", Json::array()}}}});
    http->on(api::projectkk_findProjectByTechnicianId)
        .json({{"message", "1"}, {"pagination", {{"rows", Json::array()}}}});
    struct Case {
        const char* page;
        // Each path after the first lies on the page the previous tap opened, so the taps must run
        // in this order, with the work drained after each.
        std::vector<std::string> taps; // from the home
        const char* backTo;
    };
    const Case cases[] = {
        {"ServiceCurrentOrderView", {"ServiceMainView.myPage.moneyBtn"}, "ServiceMainView"},
        {"ServiceOrderView", {"ServiceMainView.myPage.orderBtn"}, "ServiceMainView"},
        {"ServiceOrderDetView",
         {"ServiceMainView.myPage.orderBtn", "ServiceOrderView.myPage.info1.order0"},
         "ServiceOrderView"},
        {"ServiceIncomeView", {"ServiceMainView.myPage.incomeBtn"}, "ServiceMainView"},
        {"ServiceSettingView", {"ServiceMainView.myPage.settingBtn"}, "ServiceMainView"},
        {"ServiceScoreView",
         {"ServiceMainView.myPage.settingBtn", "ServiceSettingView.myPage.btn1"},
         "ServiceSettingView"},
        {"ServiceProjectView",
         {"ServiceMainView.myPage.settingBtn", "ServiceSettingView.myPage.btn2"},
         "ServiceSettingView"},
        {"ServiceClientView",
         {"ServiceMainView.myPage.settingBtn", "ServiceSettingView.myPage.btn3"},
         "ServiceSettingView"},
    };
    openWorkspace();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        for (const auto& t : c.taps) {
            tapOn(t);
            runOut();
        }
        advance(app::AttView::HIDE_MS + 100); // "暂无需要处理的订单！" on the current order
        EXPECT_TRUE(h().visible(c.page));
        EXPECT_FALSE(h().visible("ServiceMainView"));
        // The title bar's back and the back key take the same road.
        h().tap(std::string(c.page) + ".myPage.titleBar.backBtn");
        runOut();
        // The page left behind must be gone from the tree, not just hidden, while the page under
        // it was kept and is shown again.
        EXPECT_FALSE(h().exists(c.page));
        EXPECT_TRUE(h().visible(c.backTo));
        // Back to the home for the next case.
        while (!h().visible("ServiceMainView")) {
            // Only pages two levels deep get here: from the order detail the title bar led to the
            // order list, and one more back reaches the home.
            back();
            runOut();
        }
    }
    // After all eight round trips a single page is left on the stack, so no case left one behind.
    EXPECT_EQ(workspace()->nav->size(), 1u);
}

TEST_F(Workspace, BackKeyDoesNothingOnTheHome) {
    openWorkspace();
    back();
    runOut();
    EXPECT_TRUE(h().visible("ServiceMainView"));
    EXPECT_FALSE(h().visible("Cmain"));
}

TEST_F(Workspace, ChangeSVisibleShowsTheSlotsPageAgain) {
    openWorkspace();
    http->on(api::technician_findIncomeAndRanking).json({{"message", "1"}});
    openFromHome("incomeBtn");
    auto shell = workspace();
    EXPECT_FALSE(h().visible("ServiceMainView"));
    // The slot name alone is not enough: with no page in it the call returns false.
    EXPECT_FALSE(shell->changeSVisible("myOrder")) << "an empty slot";
    EXPECT_TRUE(shell->changeSVisible("myPage"));
    // The switch is animated, so the page's own visible flag is read only after the transition has
    // passed.
    passTransition();
    EXPECT_TRUE(shell->myPage.lock()->visible);
}

TEST_F(Workspace, LogoutEndsTheSessionAndShowsTheCustomerShellAsItWas) {
    openWorkspace();
    http->on(api::technician_findIncomeAndRanking).json({{"message", "1"}});
    advance(app::AttView::HIDE_MS + 100);
    // Opening the workspace has already reported once, so the end of the test compares with this
    // count and not with zero.
    const auto fixesBefore = http->requestsFor(api::technician_update).size();
    // A fix under way when he logs out reports nothing afterwards.
    http->on("geoconv").hold().json(converted());
    tapOn("ServiceMainView.myPage.relocationBtn");
    settle();
    advance(app::AttView::HIDE_MS + 100); // the fix says there is no sensor
    tapOn("ServiceMainView.myPage.logoutBtn");
    runOut();
    EXPECT_FALSE(h().exists("Smain"));
    EXPECT_TRUE(h().visible("Cmain"));
    EXPECT_FALSE(Globe::loggedIn());
    EXPECT_EQ(http->requestsFor(api::customer_logout).size(), 1u);
    // The held conversion now answers a workspace that no longer exists. The unchanged count below
    // shows that the late reply sends no report for a technician who has logged out.
    http->release("geoconv");
    runOut();
    EXPECT_EQ(http->requestsFor(api::technician_update).size(), fixesBefore);
}

} // namespace
} // namespace apptest
