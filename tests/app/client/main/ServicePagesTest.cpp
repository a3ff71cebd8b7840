// The technician list and the technician detail with its schedule, driven as a customer would.
#include <gtest/gtest.h>

#include "BookingFixture.h"
#include "app/AllPages.h"
#include "app/AttTwoBtnView.h"
#include "app/AttView.h"
#include "app/client/main/BookingTime.h"
#include "app/client/main/SlotTable.h"
#include "app/client/main/project/ClientProjectDetView.h"
#include "app/client/main/project/OrderProjectSecondView.h"
#include "app/client/main/service/ClientServiceDetView.h"
#include "app/client/main/service/OrderServiceView.h"
#include "display/Clip.h"
#include "display/TextField.h"

using namespace app;

namespace {

// Walks from the technician list to a technician's detail and on to the appointment or the
// projects. list() and detail() search the home stack at each call and give null once the page is
// gone, so they serve both to reach a page and to check that it has closed.
class ServicePages : public apptest::BookingFixture {
protected:
    std::shared_ptr<ClientMain> main() { return Cmain::myMain.lock(); }
    std::shared_ptr<OrderServiceView> list() { return main()->nav->find<OrderServiceView>(); }
    std::shared_ptr<ClientServiceDetView> detail() { return main()->nav->find<ClientServiceDetView>(); }

    std::vector<std::string> shownNames() {
        std::vector<std::string> names;
        for (auto& row : list()->shownRows()) names.push_back(row->child<display::TextField>("nameTxt")->text());
        return names;
    }
    // One state per heart, from the left: 3 is a filled heart and 1 an empty one, so three stars
    // read 3, 3, 3, 1, 1.
    std::vector<int> hearts(const std::string& row) {
        std::vector<int> s;
        for (int i = 0; i < 5; ++i)
            s.push_back(h().get<display::Clip>(row + ".heart" + std::to_string(i)).currentState());
        return s;
    }
    /// A booking by technician from the home page.
    void openList() {
        // start() makes the position known, so the list asks for technicians at once. Their answer
        // has to be registered before this.
        start();
        tapOn("ClientMainView.myPage.info.btn2");
        passTransition();
    }
    // `dates` are the days the schedule offers and `plan2` the taken times of the second one. The
    // null order count and introduction make the page fall back to its own texts.
    void answerDetail(Json dates, Json plan2 = Json::array()) {
        http->on(api::technician_findById)
            .json({{"message", "1"},
                   {"technician",
                    {{"id", "t1"},
                     {"name", "李静"},
                     {"phoneNum", "13900001111"},
                     {"photo", ""},
                     {"starLevel", 4},
                     {"orderCount", nullptr},
                     {"introduce", nullptr},
                     {"distance", 1234}}}});
        http->on(api::technician_testNextFourDay).json({{"message", "1"}, {"dates", dates}});
        http->on(api::technician_queryPlanByDate).json({{"message", "1"}, {"planTimes", Json::array()}});
        // Narrows the general empty plan above to one date: the request for the 9th gets plan2,
        // the other days stay free.
        http->on(api::technician_queryPlanByDate, [](const auto& r) { return r.var("date") == "2026-03-09"; })
            .json({{"message", "1"}, {"planTimes", plan2}});
    }
    static Json fourDays() { return {"2026-03-08", "2026-03-09", "2026-03-10", "2026-03-11"}; }
    // `day` counts from 1, and the detail page has to be open. The states used in these tests are
    // 1 for a free start, 2 for the chosen one and 4 for one that cannot be had.
    int cellState(int day, const char* start) {
        return SlotTable::cellState(*detail()->slots().cell(day, booking::startRow(start)));
    }
};

TEST_F(ServicePages, CityListSortsByStarsOrDistanceWithNulls) {
    // 乙 and 丁 are equal in stars and orders and differ only in distance, 丙 has nulls, and 戊 sends
    // its orders as text.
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
    // Stars first, then orders, then the shorter distance: 丁 at 1000 m comes before 乙 at 1299 m.
    // Null stars count as 0 and put 丙 last.
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"丁", "乙", "甲", "戊", "丙"}));
    tapOn("titleBar2");
    EXPECT_EQ(list()->curPage(), 2);
    EXPECT_EQ(h().find("titleBarMask").x, h().find("titleBar2").x);
    // Purely by distance here: 100, 999.9, 1000, 1299 and 100000 metres.
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"丙", "甲", "丁", "乙", "戊"}));
    tapOn("titleBar1");
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"丁", "乙", "甲", "戊", "丙"}));

    // A row keeps the number of its place in the answer however the list is sorted, so service0 is
    // 甲 and service3 is 丁, even though 丁 is shown first.
    EXPECT_EQ(h().text("service0.disTxt"), "999 m");
    EXPECT_EQ(h().text("service1.disTxt"), "1.2 km");
    EXPECT_EQ(h().text("service3.disTxt"), "1 km");
    EXPECT_EQ(h().text("service4.disTxt"), "100+ km");
    EXPECT_EQ(h().text("service2.numTxt"), "0");
    EXPECT_EQ(hearts("service2"), (std::vector<int>{1, 1, 1, 1, 1})) << "no stars, no hearts";
    EXPECT_EQ(hearts("service4"), (std::vector<int>{3, 3, 3, 1, 1}));
}

TEST_F(ServicePages, NoTechnicianDialogRetriesOrCalls) {
    answerProject();
    answerKinds(1);
    answerProjects();
    // A successful answer with nobody in it, unlike a refusal, is what brings up the dialog.
    http->on(api::technician_findTechnicianByProjectkkAndDatetime)
        .json({{"message", "1"}, {"technicians", Json::array()}});
    openProjectDetail();
    struct Case {
        const char* control;
        bool calls;
    };
    // Both buttons lead back to the project, so the second round can pick a time again from there;
    // only comBtn also calls the hotline.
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
        // Taken from the dialog's own page, because the time picker has a comBtn as well.
        tap(*dialog.myPage->child<display::DisplayObject>(c.control));
        passTransition();
        EXPECT_FALSE(dialog.visible);
        EXPECT_FALSE(list()) << "the list went back";
        EXPECT_TRUE(main()->nav->find<ClientProjectDetView>()->visible) << "to the project, for another time";
        // With the clock at 10:00 on 8 March, confirming the wheels untouched gives the next day
        // at 10:30.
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
    // The second round expects a search all the same, so a failure of this request must not stop
    // the list.
    http->on("geoconv").fail();
    struct Case {
        double latitude;
        bool asks;
    };
    // A latitude of 0 counts as no position even with a proper longitude: the customer gets a
    // notice and no search is sent. 30.5 lets the search go ahead.
    for (auto c : {Case{0, false}, Case{30.5, true}}) {
        SCOPED_TRACE(c.latitude);
        auto sensor = std::make_unique<support::ScriptedLocationSensor>(true);
        services().location = sensor.get();
        // Zero in both coordinates means that no position is known, which undoes what start() set.
        Globe::LOC_X = Globe::LOC_Y = 0;
        http->clearRequests();
        advance(AttView::HIDE_MS);
        tapOn("btn2");
        passTransition();
        ASSERT_TRUE(list());
        EXPECT_TRUE(sensor->started()) << "the list looks for the phone";
        // The search has to wait for the position, so nothing may have been sent before the sensor
        // reports.
        EXPECT_TRUE(http->requestsFor(api::technician_findTechnicianByProjectkkAndDatetime).empty());
        sensor->sendUpdate({120.2, c.latitude});
        settle();
        EXPECT_EQ(http->requestsFor(api::technician_findTechnicianByProjectkkAndDatetime).size(), c.asks ? 1u : 0u);
        if (!c.asks) { EXPECT_EQ(toast(), "请打开定位服务！"); }
        back();
        passTransition();
        // The services hold a plain pointer to this round's sensor, which is destroyed at the end
        // of the loop body. The fixture's own sensor has to be back in place before that.
        services().location = location.get();
    }
}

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
    // Pushes the project page straight over the home page, as the earlier part of the test has
    // already opened the shell and openProjectDetail would open it again.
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
    // The tab bar shows with the technician list of a booking by technician, but has to be hidden
    // again on the project page.
    EXPECT_FALSE(Cmain::myBtns->visible);
}

TEST_F(ServicePages, ScheduleGreysTooSoonAndTakenStarts) {
    // Ninety minutes after 22:40 is 00:10, so the limit falls in the night after and the check
    // cannot go by clock time alone.
    setNow(22, 40);
    answerTechnicians(Json::array({technician("t1", "李静", 5, 10, 800)}));
    // All three times go to the second day's plan. 00:30 on the 10th belongs there because the
    // rows after midnight are the night following the 9th.
    answerDetail(fourDays(), {"2026-03-09T14:00:00", "2026-03-09T14:15:00", "2026-03-10T00:30:00"});
    openList();
    tapOn("service0");
    passTransition();
    ASSERT_TRUE(detail());
    EXPECT_EQ(h().text("nameTxt"), "李静");
    EXPECT_EQ(h().text("juliTxt"), "距我 1.2 km");
    EXPECT_EQ(h().text("orderTimeTxt"), "累计接单：0次");
    EXPECT_EQ(h().text("detTxt"), "暂无简介");
    EXPECT_EQ(h().text("timeMc.monthTxt"), "2026.3");
    EXPECT_EQ(h().text("dayMc1.dayTxt2"), "2026.3.8");
    EXPECT_EQ(h().text("dayMc2.dayTxt2"), "9");
    EXPECT_EQ(detail()->curDayPage, 5);
    // The request for the days writes the month with two digits and the day without padding, while
    // the plans below are asked for with the dates as the server gave them.
    EXPECT_EQ(http->last(api::technician_testNextFourDay)->var("date"), "2026-03-8");
    auto plans = http->requestsFor(api::technician_queryPlanByDate);
    // One request per offered day, sent when the page opens and not when a day is tapped.
    ASSERT_EQ(plans.size(), 4u);
    EXPECT_EQ(plans[3].var("date"), "2026-03-11");
    EXPECT_EQ(plans[0].var("projectTime"), "60");

    // Today at 22:40: everything up to 00:00 (80 minutes) is too soon; 00:30 is the first start.
    for (const char* s : {"10:00", "22:30", "23:30", "00:00"}) EXPECT_EQ(cellState(1, s), 4) << s;
    for (const char* s : {"00:30", "02:00"}) EXPECT_EQ(cellState(1, s), 1) << s;
    // Other days only by what the server says; a quarter past never matches a start.
    EXPECT_EQ(cellState(2, "14:00"), 4);
    // 14:15 is taken, yet both 14:00 and 14:30 go by their own entries only; 14:00 is grey because
    // it is listed itself.
    EXPECT_EQ(cellState(2, "14:30"), 1);
    EXPECT_EQ(cellState(2, "10:00"), 1);
    EXPECT_EQ(h().find("daysMc2").visible, false);

    // The schedule lies below the profile: bring it up.
    drag({320, 900}, 0, -500, 6);
    passTransition();
    // 23:30 is 50 minutes ahead of 22:40 and so too soon; the tap must leave the choice empty.
    tap(*detail()->slots().cell(1, booking::startRow("23:30")));
    EXPECT_EQ(detail()->myTime(), "") << "an unavailable start cannot be chosen";
    tapOn("dayMc2");
    EXPECT_TRUE(shows("daysMc2"));
    EXPECT_EQ(h().get<display::Clip>("dayMc2.bg").currentState(), 2);
    EXPECT_EQ(cellState(2, "00:30"), 4) << "the night after the 9th is on the 10th";
    // Row 30 of the second day. The page shows it under the 9th, but the chosen time has to carry
    // the 10th.
    tap(*detail()->slots().cell(2, booking::startRow("01:00")));
    EXPECT_EQ(cellState(2, "01:00"), 2);
    EXPECT_EQ(detail()->myTime(), "2026-03-10 01:00") << "after midnight: the next date";
    tapOn("dayMc3");
    EXPECT_EQ(detail()->myTime(), "2026-03-10 01:00") << "another day keeps the choice";
    // Only the mark goes when another day is opened; the chosen time itself stays and is what
    // btn22 passes on.
    EXPECT_EQ(cellState(2, "01:00"), 1);

    // Registered before the tap, since opening the project list sends this request at once. An
    // empty list will do, as only the request and the way back are checked.
    http->on(api::projectkk_findProjectByTechnicianId)
        .json({{"message", "1"}, {"pagination", {{"rows", Json::array()}}}});
    tapOn("btn22");
    passTransition();
    EXPECT_EQ(main()->draft()->start, "2026-03-10 01:00");
    EXPECT_EQ(main()->draft()->technicianId, "t1");
    EXPECT_EQ(main()->draft()->technicianPhone, "13900001111");
    EXPECT_EQ(http->last(api::projectkk_findProjectByTechnicianId)->var("tId"), "t1");
    EXPECT_EQ(h().text("titleTxt"), "项目列表");
    back();
    passTransition();
    EXPECT_TRUE(detail()->visible) << "the technician's projects go back to the technician";
    EXPECT_FALSE(Cmain::myBtns->visible);
}

TEST_F(ServicePages, DaysWithoutADateOfferNothing) {
    answerTechnicians(Json::array({technician("t1", "李静", 5, 10, 800)}));
    // One good date, one that cannot be read, and nothing for the third and fourth day.
    answerDetail({"2026-03-08", "not a date"});
    openList();
    tapOn("service0");
    passTransition();
    EXPECT_EQ(http->requestsFor(api::technician_queryPlanByDate).size(), 1u) << "only the day the server gave";
    tapOn("dayMc2");
    // Without a date the cell still exists but has no time to give, so the tap chooses nothing.
    tap(*detail()->slots().cell(2, booking::startRow("14:00")));
    EXPECT_EQ(detail()->myTime(), "");
    // btn22 goes on only with a chosen time; otherwise it shows a notice and the page stays.
    tapOn("btn22");
    EXPECT_EQ(toast(), "\r请先选择时间！");
    EXPECT_TRUE(detail()->visible);
}

TEST_F(ServicePages, ByProjectNoScheduleAndTheAppointmentNeedsALogin) {
    answerProject();
    answerDetail(fourDays());
    answerTechnicians(Json::array({technician("t1", "李静", 5, 10, 800)}));
    openProjectDetail();
    // In a booking by project the time is settled before the technician is, which is why the
    // detail page below has no schedule and goes on with btn2 instead of btn22.
    pickTime(0, 0);
    tapOn("btn2");
    passTransition();
    tapOn("service0");
    passTransition();
    ASSERT_TRUE(detail());
    EXPECT_FALSE(h().exists("ClientServiceDetView.myPage.info.timeMc")) << "no schedule";
    EXPECT_FALSE(shows("btn22"));
    tapOn("btn2");
    passTransition();
    EXPECT_TRUE(AllPages::myLogin) << "nobody is logged in";
    // The technician has already been written to the draft when the login comes up, so the choice
    // is not lost there.
    EXPECT_EQ(main()->draft()->technicianName, "李静");
}

TEST_F(ServicePages, DetailBackDestinations) {
    answerDetail(fourDays());
    answerTechnicians(Json::array({technician("t1", "李静", 5, 10, 800)}));
    openList();
    struct Case {
        unsigned collect;
        bool colEnd;
    };
    // The first round comes from the list and has to return to it. The second comes from the
    // favourites, where going back ends the booking and returns to their tab.
    for (auto c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.collect);
        if (c.collect) {
            // As the favourites begin it: the technician's detail straight over the home page.
            ClientMainView::collectSerId = "t1";
            // COL_START clears the list left over from the first round, so that the detail page
            // then lies directly over the home page.
            orvessa::pushBackEvent(Globe::COL_START);
            orvessa::pushBackEvent(Globe::COL_SER_START);
        } else {
            tapOn("service0");
        }
        passTransition();
        // Set by hand, so that the check after going back can tell a cleared time from one that
        // was never chosen.
        main()->draft()->start = "2026-03-09 10:00";
        int ends = 0;
        auto sub = orvessa::root()->listen(Globe::COL_END, [&](display::Event&) { ++ends; });
        back();
        passTransition();
        EXPECT_FALSE(detail());
        // The technician is dropped from the draft on either way back.
        EXPECT_EQ(main()->draft()->technicianId, "");
        EXPECT_EQ(ends, c.colEnd ? 1 : 0);
        EXPECT_TRUE(Cmain::myBtns->visible);
        if (c.colEnd) {
            EXPECT_EQ(shell()->currentTab(), 3);
            EXPECT_TRUE(home()->visible);
        } else {
            EXPECT_TRUE(shows("OrderServiceView"));
            EXPECT_EQ(main()->draft()->start, "") << "by technician the time goes with the technician";
        }
    }
}

TEST_F(ServicePages, FavouriteTapsWaitForTheirAnswer) {
    // Stands for a logged-in customer and is set before the detail page opens, which is when the
    // page asks whether the technician is a favourite.
    Globe::USER_OBJ = {{"id", "c1"}};
    answerDetail(fourDays());
    answerTechnicians(Json::array({technician("t1", "李静", 5, 10, 800)}));
    http->on(api::collection_isCollected).json({{"message", "1"}, {"isCollected", "1"}});
    openList();
    tapOn("service0");
    passTransition();
    EXPECT_EQ(http->last(api::collection_isCollected)->var("tId"), "t1");
    // The server's "1", sent as text, shows as state 2 of the button; state 1 means not a
    // favourite.
    EXPECT_EQ(h().get<display::Clip>("favBtn").currentState(), 2);
    int refreshes = 0;
    auto sub = orvessa::root()->listen(Globe::SER_REFRESH, [&](display::Event&) { ++refreshes; });
    // The answer is held back until release(), so the second tap below falls while the first
    // request is still open and must not send another.
    http->on(api::collection_cancelCollect).hold().json({{"message", "1"}});
    tapOn("favBtn");
    tapOn("favBtn");
    EXPECT_EQ(http->requestsFor(api::collection_cancelCollect).size(), 1u);
    http->release();
    settle();
    EXPECT_EQ(h().get<display::Clip>("favBtn").currentState(), 1);
    // One change, one event: the favourites hear of it only after the server has agreed.
    EXPECT_EQ(refreshes, 1);
    // A refusal must change neither the button nor the number of refresh events.
    http->on(api::collection_addTechnicianToCollection).json({{"message", "0"}});
    tapOn("favBtn");
    EXPECT_EQ(h().get<display::Clip>("favBtn").currentState(), 1) << "refused: unchanged";
    EXPECT_EQ(refreshes, 1);
}

} // namespace
