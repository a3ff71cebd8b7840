// The technician list: the two sorts, nobody found, the position first, back, driven as a customer would.
#include <gtest/gtest.h>

#include "ServicePages.h"

using namespace app;
using apptest::ServicePages;

namespace {

// The two title tabs sort one answer. By stars: stars down, then order count down, then distance
// up, so 丁 (5, 30, 1000) leads 乙 (5, 30, 1299) and 甲 (5, 10) follows; 丙, whose stars are null,
// goes last. By distance the same five run from 100 up to 100000.
TEST_F(ServicePages, CityListSortsByStarsOrDistanceWithNulls) {
    answerTechnicians(Json::array({technician("t1", "甲", 5, 10, 999.9), technician("t2", "乙", 5, 30, 1299),
                                   technician("t3", "丙", nullptr, nullptr, 100), technician("t4", "丁", 5, 30, 1000),
                                   technician("t5", "戊", 3, "8", 100000)}));
    openList();
    auto q = http->last(api::technician_findTechnicianByProjectkk);
    ASSERT_TRUE(q.has_value());
    EXPECT_EQ(q->var("cityId"), "sh");
    EXPECT_EQ(q->var("rows"), "50");
    EXPECT_EQ(q->var("latitude"), "31.23");
    EXPECT_EQ(h().text("titleTxt"), "美疗师列表");
    EXPECT_TRUE(Cmain::myBtns->visible);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"丁", "乙", "甲", "戊", "丙"}));
    tapOn("titleBar2");
    EXPECT_EQ(list()->curPage(), 2);
    EXPECT_EQ(h().find("titleBarMask").x, h().find("titleBar2").x);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"丙", "甲", "丁", "乙", "戊"}));
    tapOn("titleBar1");
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"丁", "乙", "甲", "戊", "丙"}));

    // The row names keep the order of the answer, not of the sort: service0 is 甲 at 999.9 although
    // 丁 stands first on view. Distances are cut, not rounded: 999.9 reads 999 m and 1299 reads 1.2
    // km.
    EXPECT_EQ(h().text("service0.disTxt"), "999 m");
    EXPECT_EQ(h().text("service1.disTxt"), "1.2 km");
    EXPECT_EQ(h().text("service3.disTxt"), "1 km");
    EXPECT_EQ(h().text("service4.disTxt"), "100+ km");
    EXPECT_EQ(h().text("service2.numTxt"), "0");
    EXPECT_EQ(hearts("service2"), (std::vector<int>{1, 1, 1, 1, 1})) << "no stars, no hearts";
    // Heart state 3 is a counted star and 1 an empty one, so three stars read 3, 3, 3, 1, 1.
    EXPECT_EQ(hearts("service4"), (std::vector<int>{3, 3, 3, 1, 1}));
}

TEST_F(ServicePages, NoTechnicianDialogRetriesOrCalls) {
    answerProject();
    answerKinds(1);
    answerProjects();
    http->on(api::technician_findTechnicianByProjectkkAndDatetime)
        .json({{"message", "1"}, {"technicians", Json::array()}});
    openProjectDetail();
    struct Case {
        const char* control;
        bool calls;
    };
    // links.opened grows over both passes, so the retry has to run first: it leaves the count at
    // 0, and the call then brings it to 1.
    for (const auto& c : {Case{"canBtn", false}, Case{"comBtn", true}}) {
        SCOPED_TRACE(c.control);
        pickTime(0, 0);
        tapOn("btn2");
        passTransition();
        auto& dialog = *orvessa::myTwoBtnAtt;
        ASSERT_TRUE(dialog.visible);
        EXPECT_EQ(dialog.myPage->child<display::TextField>("titleTxt")->text(), OrderServiceView::NO_RESULT_TEXT);
        EXPECT_EQ(dialog.myPage->child<display::TextField>("canTxt")->text(), "重试");
        EXPECT_EQ(dialog.myPage->child<display::TextField>("comTxt")->text(), "联系客服");
        tap(*dialog.myPage->child<display::DisplayObject>(c.control));
        passTransition();
        EXPECT_FALSE(dialog.visible);
        EXPECT_FALSE(list()) << "the list went back";
        EXPECT_TRUE(main()->nav->find<ClientProjectDetView>()->visible) << "to the project, for another time";
        EXPECT_EQ(main()->draft()->start, "2026-3-9 10:30") << "the chosen time stays";
        EXPECT_EQ(links.opened.size(), c.calls ? 1u : 0u);
    }
    EXPECT_EQ(links.opened.back(), "tel:" + Globe::HOTLINE);
}

TEST_F(ServicePages, LooksForThePositionFirstWhenNoneIsKnown) {
    answerProject();
    answerTechnicians(Json::array({technician("t1", "李静", 5, 10, 800)}));
    openProjectDetail();
    pickTime(0, 0);
    http->on("geoconv").fail();
    struct Case {
        double latitude;
        bool asks;
    };
    // Both passes start with no position known. A fix at latitude 0 counts as none: the toast
    // shows and no technicians are asked for. One at 30.5 sends a single request, even with
    // geoconv scripted to fail.
    for (auto c : {Case{0, false}, Case{30.5, true}}) {
        SCOPED_TRACE(c.latitude);
        auto sensor = std::make_unique<support::ScriptedLocationSensor>(true);
        services().location = sensor.get();
        Globe::LOC_X = Globe::LOC_Y = 0;
        http->clearRequests();
        advance(AttView::HIDE_MS);
        tapOn("btn2");
        passTransition();
        ASSERT_TRUE(list());
        EXPECT_TRUE(sensor->started()) << "the list looks for the phone";
        EXPECT_TRUE(http->requestsFor(api::technician_findTechnicianByProjectkkAndDatetime).empty());
        sensor->sendUpdate({120.2, c.latitude});
        settle();
        EXPECT_EQ(http->requestsFor(api::technician_findTechnicianByProjectkkAndDatetime).size(), c.asks ? 1u : 0u);
        if (!c.asks) { EXPECT_EQ(toast(), "请打开定位服务！"); }
        back();
        passTransition();
        // services().location holds a raw pointer to this pass's sensor, which is destroyed when
        // the pass ends, so the fixture's own goes back first; left in place it would dangle.
        services().location = location.get();
    }
}

// Where back leads depends on how the list was reached: the same list returns to the home page in
// the first half and to the project page in the second.
TEST_F(ServicePages, ListBackDestinations) {
    answerTechnicians(Json::array({technician("t1", "李静", 5, 10, 800)}));
    openList();
    back();
    passTransition();
    EXPECT_FALSE(list());
    EXPECT_TRUE(home()->visible && home()->x == 0) << "by technician: back home";

    answerProject();
    answerKinds(1);
    answerProjects();
    // The second half begins a draft in byProject mode; the list opened from it asks by project
    // and time.
    main()->nav->push(
        std::make_shared<ClientProjectDetView>(main()->startDraft(BookingDraft::Mode::byProject), "7", "中式推拿"));
    passTransition();
    pickTime(0, 0);
    tapOn("btn2");
    passTransition();
    ASSERT_TRUE(list());
    back();
    passTransition();
    EXPECT_TRUE(main()->nav->find<ClientProjectDetView>()->visible) << "by project: back to the project";
    EXPECT_FALSE(Cmain::myBtns->visible);
}

} // namespace
