// The technician's order list by state, and one order's detail.

#include "ServiceFixture.h"

namespace apptest {
namespace {

namespace api = app::api;

// Checks the technician's order list, where each tab asks the server for one or more states, and
// the detail page opened from a row. The scripted orders use their state's code as id, so the ids
// found in a tab show which states it loaded and in what order. answerByState has to run before
// the list is opened, because the first tab loads on opening.
class TechnicianOrders : public ServiceFixture {
protected:
    /// Answers each state with one order whose id is the state's code.
    void answerByState() {
        // The matcher outlives this loop, so each one owns a copy of its code. It answers only
        // requests for that state.
        for (const char* code : {"-3", "-1", "0", "2", "1", "-2"})
            http->on(api::orderform_pageQueryByTechnicianAndState,
                     [code = std::string(code)](const auto& r) { return r.var("state") == code; })
                .json({{"message", "1"}, {"pagination", {{"rows", Json::array({order(code, code)})}}}});
    }
    // Rows are numbered from 0 without gaps, so the first missing number ends the list.
    std::vector<std::string> idsIn(int tab) {
        std::vector<std::string> ids;
        const std::string list = "ServiceOrderView.myPage.info" + std::to_string(tab) + ".order";
        for (int i = 0; h().exists(list + std::to_string(i)); ++i)
            ids.push_back(h().text(list + std::to_string(i) + ".idTxt"));
        return ids;
    }
};

TEST_F(TechnicianOrders, EachTabListsItsStatesOnceWhateverTheTapsOrder) {
    answerByState();
    openWorkspace();
    openFromHome("orderBtn");
    EXPECT_EQ(h().text("ServiceOrderView.myPage.titleBar.titleTxt"), "我的订单");
    struct Case {
        int tab;
        std::vector<std::string> ids;
    };
    // Tab 3 joins states 0 and 2, in that order. The second tap on it and the return to tab 1 at
    // the end would show doubled rows if a reload added to the list instead of replacing it.
    const Case cases[] = {{1, {"-3"}}, {3, {"0", "2"}}, {3, {"0", "2"}}, {2, {"-1"}},
                          {4, {"1"}},  {5, {"-2"}},     {1, {"-3"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        tapOn("ServiceOrderView.myPage.bar" + std::to_string(c.tab));
        settle();
        EXPECT_EQ(idsIn(c.tab), c.ids);
        EXPECT_EQ(http->last(api::orderform_pageQueryByTechnicianAndState)->var("tId"), "3");
    }
    // These rows can be read because the last case left tab 1 open.
    EXPECT_EQ(h().text("ServiceOrderView.myPage.info1.order0.nameTxt"), "王芳");
    EXPECT_EQ(h().text("ServiceOrderView.myPage.info1.order0.projectTxt"), "中式推拿");
    EXPECT_EQ(h().text("ServiceOrderView.myPage.info1.order0.dateTxt"), "2026-03-09 10:30");
}

TEST_F(TechnicianOrders, AnEmptyAnswerEmptiesTheTab) {
    answerByState();
    openWorkspace();
    openFromHome("orderBtn");
    // Scripted after the page has opened and tab 1 has its row, so the tap must both fetch again
    // and remove what was there.
    http->on(api::orderform_pageQueryByTechnicianAndState)
        .json({{"message", "1"}, {"pagination", {{"rows", Json::array()}}}});
    tapOn("ServiceOrderView.myPage.bar1");
    settle();
    EXPECT_EQ(idsIn(1), std::vector<std::string>{});
}

TEST_F(TechnicianOrders, DetailShowsTheOrderWithoutActions) {
    answerByState();
    // The detail answer has id 9 while the tapped row has id -3. The request below must carry the
    // row's id, and the texts must come from the answer.
    auto o = order("9", "1");
    o["addMoney"] = 30;
    o["remark"] = "请带按摩油";
    http->on(api::orderform_findById).json({{"message", "1"}, {"orderform", o}});
    openWorkspace();
    openFromHome("orderBtn");
    tapOn("ServiceOrderView.myPage.info1.order0");
    runOut();
    EXPECT_EQ(http->last(api::orderform_findById)->var("id"), "-3");
    const std::string p = "ServiceOrderDetView.myPage.";
    EXPECT_EQ(h().text(p + "titleBar.titleTxt"), "订单信息");
    for (const char* control : {"shareBtn", "btn3", "info.btn1", "info.btn2", "info.btn4", "info.btn5"})
        EXPECT_FALSE(h().visible(p + control)) << control;
    EXPECT_EQ(h().text(p + "info.stateTxt"), "");
    EXPECT_EQ(h().text(p + "info.proTxt"), "中式推拿/60min");
    // The order's mony and the additional amount stay in separate fields and are not summed.
    EXPECT_EQ(h().text(p + "info.money2Txt"), "￥ 178");
    EXPECT_EQ(h().text(p + "info.money3Txt"), "￥ 30");
    EXPECT_EQ(h().text(p + "info.youhuiTxt"), "20元优惠券");
    EXPECT_EQ(h().text(p + "info.remarktxt"), "请带按摩油");
    EXPECT_EQ(h().text(p + "info.dateTxt"), "2026-03-09 10:30");
    // Counted while the detail is open, so that going back can be shown to send no further list
    // request.
    const auto loads = http->requestsFor(api::orderform_pageQueryByTechnicianAndState).size();
    back();
    runOut();
    EXPECT_TRUE(h().visible("ServiceOrderView"));
    EXPECT_EQ(http->requestsFor(api::orderform_pageQueryByTechnicianAndState).size(), loads) << "no reload";
}

} // namespace
} // namespace apptest
