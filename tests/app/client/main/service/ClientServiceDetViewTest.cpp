// The technician detail: the schedule, the main button, back and the favourite, driven as a customer would.
#include <gtest/gtest.h>

#include "LayoutCheck.h"
#include "ServicePages.h"
#include "app/client/main/AppointmentView.h"
#include "app/records/Records.h"

using namespace app;
using apptest::ServicePages;

namespace {

// Drives the technician detail from the list, from a project booking and from the favourites, with
// scripted answers and a set clock. The schedule joins two sources, the lead time from now and the
// starts the server reports as taken; a tap on a free cell sets myTime, and the main button
// carries it into the booking draft. The draft then feeds the project pages and the saved
// appointment. Clock and answers have to be set before the detail opens, since it asks for its
// days and plans then.
TEST_F(ServicePages, ScheduleGreysTooSoonAndTakenStarts) {
    setNow(22, 40);
    answerTechnicians(Json::array({technician("t1", "李静", 5, 10, 800)}));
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
    EXPECT_EQ(detail()->curDayPage(), 5);
    // The first request writes the day without a leading zero, while the plan requests below use
    // the dates as the server gave them.
    EXPECT_EQ(http->last(api::technician_testNextFourDay)->var("date"), "2026-03-8");
    auto plans = http->requestsFor(api::technician_queryPlanByDate);
    // One plan request goes out for each of the four days returned.
    ASSERT_EQ(plans.size(), 4u);
    EXPECT_EQ(plans[3].var("date"), "2026-03-11");
    EXPECT_EQ(plans[0].var("projectTime"), "60");

    // Today at 22:40: everything up to 00:00 (80 minutes) is too soon; 00:30 is the first start.
    for (const char* s : {"10:00", "22:30", "23:30", "00:00"}) EXPECT_EQ(cellState(1, s), 4) << s;
    // From 22:40 the limit is 00:10, which lies between two rows, so the next half hour is the
    // first free start.
    for (const char* s : {"00:30", "02:00"}) EXPECT_EQ(cellState(1, s), 1) << s;
    // Other days only by what the server says; a quarter past never matches a start.
    EXPECT_EQ(cellState(2, "14:00"), 4);
    EXPECT_EQ(cellState(2, "14:30"), 1);
    EXPECT_EQ(cellState(2, "10:00"), 1);
    EXPECT_EQ(h().find("daysMc2").visible, false);

    // The schedule lies below the profile: bring it up.
    drag({320, 900}, 0, -500, 6);
    passTransition();
    // Cells are addressed by day, counted from 1, and by row, which startRow finds from the clock
    // label.
    tap(*detail()->slots().cell(1, booking::startRow("23:30")));
    EXPECT_EQ(detail()->myTime(), "") << "an unavailable start cannot be chosen";
    tapOn("dayMc2");
    EXPECT_TRUE(shows("daysMc2"));
    EXPECT_EQ(h().get<display::Clip>("dayMc2.bg").currentState(), 2);
    // The server reported this start under 2026-03-10, yet it is greyed in the column of the 9th,
    // because a column runs on past midnight.
    EXPECT_EQ(cellState(2, "00:30"), 4) << "the night after the 9th is on the 10th";
    tap(*detail()->slots().cell(2, booking::startRow("01:00")));
    EXPECT_EQ(cellState(2, "01:00"), 2);
    EXPECT_EQ(detail()->myTime(), "2026-03-10 01:00") << "after midnight: the next date";
    tapOn("dayMc3");
    EXPECT_EQ(detail()->myTime(), "2026-03-10 01:00") << "another day keeps the choice";
    // Opening another day takes the highlight off the cell but leaves myTime as it was, so the
    // cell state alone does not tell what is chosen.
    EXPECT_EQ(cellState(2, "01:00"), 1);

    http->on(api::projectkk_findProjectByTechnicianId)
        .json({{"message", "1"}, {"pagination", {{"rows", Json::array()}}}});
    tapOn("btn22");
    passTransition();
    // The main button copies the chosen start and the technician into the draft; the project pages
    // opened next rely on it.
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

// Follows one booking from technician to project, address and saving, to show that each choice
// survives the later pages and reaches the final request.
TEST_F(ServicePages, ABookingByTechnicianCarriesItsChoicesToTheSavedAppointment) {
    Globe::USER_OBJ = {{"id", "c1"}, {"phoneNum", "13800001111"}};
    answerTechnicians(Json::array({technician("t1", "李静", 5, 10, 800)}));
    answerDetail(fourDays());
    http->on(api::collection_isCollected).json({{"message", "1"}, {"isCollected", "0"}});
    openList();
    tapOn("service0");
    passTransition();
    drag({320, 900}, 0, -500, 6);
    passTransition();
    tapOn("dayMc2");
    tap(*detail()->slots().cell(2, booking::startRow("14:30")));
    // Stops the test here if the tap chose nothing, as every later step depends on this start.
    ASSERT_EQ(detail()->myTime(), "2026-03-09 14:30");
    http->on(api::projectkk_findProjectByTechnicianId)
        .json({{"message", "1"},
               {"pagination", {{"rows", Json::array({{{"id", "7"}, {"name", "中式推拿"}, {"weipic", ""}}})}}}});
    tapOn("btn22");
    passTransition();
    // Registered before the tap on the project, which opens the detail that asks for it.
    answerProject();
    tapOn("project0");
    passTransition();
    EXPECT_FALSE(shows("timeShowMc")) << "the start is the one chosen with the technician";
    http->on(api::orderform_calculatePrice).json({{"message", "1"}, {"money", "198"}});
    http->on("big7.jpg").body(jpegOf(640, 360));
    // The full path is given because btn2 is also the name of a button on the technician detail.
    tapOn("ClientProjectDetView.myPage.btn2");
    passTransition();
    settle();
    ASSERT_TRUE(main()->nav->top<AppointmentView>());
    EXPECT_EQ(h().text("content.serTxt"), "李静");
    EXPECT_EQ(h().text("content.proTxt"), "中式推拿 60min");
    // The expected text comes from the same start through rec::startText, so this checks which
    // start is shown, not how it is written.
    EXPECT_EQ(h().text("content.timeTxt"), rec::startText("2026-03-09 14:30"));

    http->on(api::address_showAddresses)
        .json({{"message", "1"},
               {"pagination",
                {{"rows",
                  Json::array({{{"id", "a1"}, {"name", "王芳"}, {"phoneNum", "13700002222"}, {"addr", "西湖路"}}})}}}});
    tapOn("content.btn4");
    passTransition();
    // Choosing the address returns to the appointment, and its id is what the save request must
    // carry.
    tapOn("address0");
    passTransition();
    http->on(api::orderform_saveOrderform)
        .json({{"message", "1"}, {"orderform", {{"id", "9"}, {"orderNum", "N0009"}}}});
    tapOn("content.btn5");
    settle();
    passTransition();
    const auto saved = http->last(api::orderform_saveOrderform);
    // The result is optional, so it has to be checked before it is dereferenced below.
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved->var("tId"), "t1");
    // What is sent as the project is the id of the chosen duration, o0, not the id 7 of the
    // project itself.
    EXPECT_EQ(*saved->var("projectId"), "o0");
    // Seconds are added to the chosen start for this request.
    EXPECT_EQ(*saved->var("time"), "2026-03-09 14:30:00");
    EXPECT_EQ(*saved->var("addressId"), "a1");
    EXPECT_EQ(main()->nav->size(), 2u) << "the booking's pages closed beneath the saved appointment";
}

// The schedule names the day of a start after midnight as the wheel does, on a second line that
// keeps to its cell, late in the evening and just after midnight; the start sent is that day's.
TEST_F(ServicePages, StartsAfterMidnightNameTheirDayInTheirCells) {
    useStage(1080, 1920);
    answerTechnicians(Json::array({technician("t1", "李静", 5, 10, 800)}));
    struct Case {
        int hour, minute;
        CivilDay today;
        Json dates;
        // Starts the lead time rules out in the first column; empty when that column lies far
        // enough ahead.
        std::vector<const char*> tooSoon; // on the first day
        const char* tapped;               // the first free start after midnight
        const char* chosen;
    };
    const Json fromTheNinth = {"2026-03-09", "2026-03-10", "2026-03-11", "2026-03-12"};
    // At 23:20 the limit is 00:50, so 01:00 on the 9th is the first free start of the night. At
    // 00:30 on the 9th the first column is the 9th itself, whose night begins almost a day later,
    // so even 00:00 on the 10th is free.
    const Case cases[] = {
        {23, 20, TODAY, fourDays(), {"23:30", "00:00", "00:30"}, "01:00", "2026-03-09 01:00"},
        {0, 30, TODAY.plus(1), fromTheNinth, {}, "00:00", "2026-03-10 00:00"},
    };
    openList();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
        // The clock and the days must agree and both be set before the tap, because every case
        // opens a new detail.
        setNow(c.hour, c.minute, c.today);
        answerDetail(c.dates);
        tapOn("service0");
        passTransition();
        ASSERT_TRUE(detail());
        auto label = [&](const char* start) {
            return detail()->slots().cell(1, booking::startRow(start))->child<display::TextField>("txt")->text();
        };
        EXPECT_EQ(label("23:30"), "23:30");
        // The next-day mark goes on a second line of the label; 23:30 just before it has none.
        for (const char* s : {"00:00", "01:00", "02:00"}) EXPECT_EQ(label(s), std::string(s) + "\n（次日）") << s;
        for (const char* s : c.tooSoon) EXPECT_EQ(cellState(1, s), 4) << s;
        EXPECT_EQ(cellState(1, c.tapped), 1);

        // The last rows of the grid brought up: every cell's text fits its box.
        drag({320, 900}, 0, -700, 6);
        passTransition();
        // Makes sure the last row really is on the stage before the layout is checked and a cell
        // is tapped.
        EXPECT_TRUE(h().driver().visibleArea(*detail()->slots().cell(1, booking::startRow("02:00"))));
        EXPECT_EQ(apptest::layoutFaults(h(), *detail()), std::vector<std::string>());
        tap(*detail()->slots().cell(1, booking::startRow(c.tapped)));
        EXPECT_EQ(cellState(1, c.tapped), 2);
        EXPECT_EQ(detail()->myTime(), c.chosen);
        // Returns to the list, from which the next case opens its own detail.
        back();
        passTransition();
    }
}

TEST_F(ServicePages, DaysWithoutADateOfferNothing) {
    answerTechnicians(Json::array({technician("t1", "李静", 5, 10, 800)}));
    // Two entries come instead of four, and the second cannot be read as a date, so just the first
    // day gets a schedule.
    answerDetail({"2026-03-08", "not a date"});
    openList();
    tapOn("service0");
    passTransition();
    EXPECT_EQ(http->requestsFor(api::technician_queryPlanByDate).size(), 1u) << "only the day the server gave";
    tapOn("dayMc2");
    // Day 2 has no date to build a start from, so the tap must leave myTime empty and the main
    // button must refuse.
    tap(*detail()->slots().cell(2, booking::startRow("14:00")));
    EXPECT_EQ(detail()->myTime(), "");
    tapOn("btn22");
    EXPECT_EQ(toast(), "\r请先选择时间！");
    EXPECT_TRUE(detail()->visible);
}

// When the booking began with a project the start is already fixed, so the detail has no schedule
// and offers btn2 in place of btn22.
TEST_F(ServicePages, ByProjectNoScheduleAndTheAppointmentNeedsALogin) {
    answerProject();
    answerDetail(fourDays());
    answerTechnicians(Json::array({technician("t1", "李静", 5, 10, 800)}));
    openProjectDetail();
    // No wheel is moved, so the picker's default start is taken.
    pickTime(0, 0);
    tapOn("btn2");
    passTransition();
    tapOn("service0");
    passTransition();
    ASSERT_TRUE(detail());
    // The schedule is not in the page at all, which is stricter than being hidden.
    EXPECT_FALSE(h().exists("ClientServiceDetView.myPage.info.timeMc")) << "no schedule";
    EXPECT_FALSE(shows("btn22"));
    tapOn("btn2");
    passTransition();
    EXPECT_TRUE(AllPages::myLogin) << "nobody is logged in";
    // The technician is in the draft before the login is asked for, so the choice is already kept
    // when the login page comes up.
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
    // The list case runs first, because COL_START in the second closes the list that service0 is
    // tapped on.
    for (auto c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.collect);
        if (c.collect) {
            // As the favourites begin it: the technician's detail straight over the home page.
            ClientMainView::collectSerId = "t1";
            // This clears the booking pages before the next event opens the detail for the id set
            // above.
            orvessa::pushBackEvent(Globe::COL_START);
            orvessa::pushBackEvent(Globe::COL_SER_START);
        } else {
            tapOn("service0");
        }
        passTransition();
        // Gives the draft a start, so that the check after going back shows it was really cleared.
        main()->draft()->start = "2026-03-09 10:00";
        int ends = 0;
        auto sub = orvessa::root()->listen(Globe::COL_END, [&](display::Event&) { ++ends; });
        back();
        passTransition();
        EXPECT_FALSE(detail());
        EXPECT_EQ(main()->draft()->technicianId, "");
        EXPECT_EQ(ends, c.colEnd ? 1 : 0);
        EXPECT_TRUE(Cmain::myBtns->visible);
        if (c.colEnd) {
            EXPECT_EQ(shell()->currentTab(), 3);
            EXPECT_TRUE(home()->visible);
        } else {
            EXPECT_TRUE(shows("OrderServiceView"));
            // Here the start was chosen from this technician's schedule, so it means nothing once
            // the technician is dropped.
            EXPECT_EQ(main()->draft()->start, "") << "by technician the time goes with the technician";
        }
    }
}

TEST_F(ServicePages, FavouriteTapsWaitForTheirAnswer) {
    // Set before the page opens, so the favourite state is asked for at once and no login event is
    // needed.
    Globe::USER_OBJ = {{"id", "c1"}};
    answerDetail(fourDays());
    answerTechnicians(Json::array({technician("t1", "李静", 5, 10, 800)}));
    http->on(api::collection_isCollected).json({{"message", "1"}, {"isCollected", "1"}});
    openList();
    tapOn("service0");
    passTransition();
    EXPECT_EQ(http->last(api::collection_isCollected)->var("tId"), "t1");
    EXPECT_EQ(h().get<display::Clip>("favBtn").currentState(), 2);
    int refreshes = 0;
    auto sub = orvessa::root()->listen(Globe::SER_REFRESH, [&](display::Event&) { ++refreshes; });
    // Held so that the second tap comes while the first is unanswered; that tap must send nothing.
    http->on(api::collection_cancelCollect).hold().json({{"message", "1"}});
    tapOn("favBtn");
    tapOn("favBtn");
    EXPECT_EQ(http->requestsFor(api::collection_cancelCollect).size(), 1u);
    http->release();
    settle();
    EXPECT_EQ(h().get<display::Clip>("favBtn").currentState(), 1);
    EXPECT_EQ(refreshes, 1);
    // With message 0 the server declines: the icon stays as it was and no refresh is sent, so the
    // count remains 1.
    http->on(api::collection_addTechnicianToCollection).json({{"message", "0"}});
    tapOn("favBtn");
    EXPECT_EQ(h().get<display::Clip>("favBtn").currentState(), 1) << "refused: unchanged";
    EXPECT_EQ(refreshes, 1);
}

} // namespace

// Both side pages hide the detail without closing it, and going back removes them and shows it
// again. The second case depends on that, as it taps a control on the same detail.
TEST_F(ServicePages, RatingsAndProjectsOpenOverTheDetailAndComeBackToIt) {
    answerDetail(fourDays());
    answerTechnicians(Json::array({technician("t1", "李静", 5, 10, 800)}));
    // Empty lists are enough, since the test looks at navigation and at the id sent, not at the
    // rows.
    http->on(api::comment_findCommentByTechnicianId).json({{"message", "1"}, {"comments", Json::array()}});
    http->on(api::comment_queryAppraise).json({{"message", "1"}, {"comment", Json::object()}});
    http->on(api::projectkk_findProjectByTechnicianId)
        .json({{"message", "1"}, {"pagination", {{"rows", Json::array()}}}});
    openList();
    tapOn("service0");
    passTransition();
    struct Case {
        const char* control;
        const char* page;
        const char* operation;
    };
    const Case cases[] = {{"recordBtn", "ServiceScoreView", api::comment_findCommentByTechnicianId},
                          {"proMc", "ServiceProjectView", api::projectkk_findProjectByTechnicianId}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        tapOn(std::string("ClientServiceDetView.myPage.info.") + c.control);
        passTransition();
        settle();
        EXPECT_TRUE(shows(c.page));
        EXPECT_FALSE(detail()->visible);
        EXPECT_EQ(http->last(c.operation)->var("tId"), "t1") << "the therapist's, not a logged-in user's";
        back();
        passTransition();
        // The page is gone from the tree, not just hidden, so nothing of it is left for the next
        // case.
        EXPECT_FALSE(h().exists(c.page));
        EXPECT_TRUE(shows("ClientServiceDetView"));
    }
}
