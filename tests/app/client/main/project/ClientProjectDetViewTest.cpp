// The project detail: durations, description, the start picker, the main button and back, driven as a customer would.
#include <gtest/gtest.h>

#include "ProjectPages.h"

using namespace app;
using apptest::ProjectPages;

namespace {

// Drives the project detail page by taps against scripted server answers, and checks both what the
// page shows and what it writes into the booking draft. The draft is the shared state: option,
// minutes, price and start land there, and the next page or request reads them. Answers are
// registered before the step that asks for them, and the clock is set before a start is picked,
// because the lead time is measured from it. Page changes are let through with passTransition
// before the new page is checked.
TEST_F(ProjectPages, DetailShowsDurationsDescriptionAndTakesTheFirstOption) {
    // Five pieces, text and picture names in turn, with ## between them; each text piece is marked
    // by @text.
    answerProject("@text第一段##gone.jpg##@text第二段##p2.jpg##@text第三段");
    http->on("gone.jpg").status(404);
    http->on("p2.jpg").body(jpegOf(300, 120));
    openProjectDetail();
    auto page = detail();
    ASSERT_TRUE(page);
    EXPECT_EQ(h().text("titleTxt"), "中式推拿");
    EXPECT_FALSE(Cmain::myBtns->visible) << "the tab bar is away";
    EXPECT_EQ(timeBar(), "选择服务时间 >");
    ASSERT_EQ(page->options().size(), 3u);
    EXPECT_EQ(h().text("option1.txt"), "90 min");
    EXPECT_EQ(h().text("priceTxt"), "￥ 198");
    // No option has been tapped yet, so these draft values prove that the first duration is taken
    // as the page opens.
    EXPECT_EQ(main()->draft()->optionId, "o0");
    EXPECT_EQ(main()->draft()->minutes, "60");
    EXPECT_EQ(main()->draft()->price, "198");
    EXPECT_EQ(main()->draft()->picture, "images/big7.jpg");
    EXPECT_EQ(http->last(api::project_pageQueryByPkId)->var("rows"), "20");
    EXPECT_FALSE(http->last(api::collection_isCollected).has_value()) << "nobody is logged in";

    // Choosing another duration must move price, minutes and highlight together; clip state 2
    // marks the chosen option and 1 the others.
    tapOn("option2");
    EXPECT_EQ(h().text("priceTxt"), "￥ 368");
    EXPECT_EQ(main()->draft()->minutes, "120");
    EXPECT_EQ(h().get<display::Clip>("option2.bg").currentState(), 2);
    EXPECT_EQ(h().get<display::Clip>("option0.bg").currentState(), 1);

    // The picture that failed is left out; the text after it and the next picture still show.
    const auto& blocks = page->description().blocks();
    // Five pieces less the failed picture leave four: index 0 is the first text, 1 the second
    // text, 2 the picture that loaded and 3 the last text.
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[1]->child<display::TextField>("txt")->text(), "第二段");
    EXPECT_EQ(blocks[3]->child<display::TextField>("txt")->text(), "第三段");
    // Starts at 1 because each block is compared with the one before it. An equal y means the
    // failed picture left no gap and the late one pushed the text below it down.
    for (size_t i = 1; i < blocks.size(); ++i)
        EXPECT_DOUBLE_EQ(blocks[i]->y, blocks[i - 1]->y + blocks[i - 1]->height()) << i;
    // The served picture is 120 high, and its block adds the same 40 that a text block adds below.
    EXPECT_DOUBLE_EQ(blocks[2]->height(), 120 + 40);
    EXPECT_DOUBLE_EQ(blocks[0]->height(), 35 + 4 + 40);
}

// The second argument of answerProject cuts the durations to one. Tapping an option that is
// already chosen must keep it chosen rather than switch it off.
TEST_F(ProjectPages, OneDurationIsChosenAtOnceAndStays) {
    answerProject("@text一段", 1);
    openProjectDetail();
    EXPECT_EQ(h().text("priceTxt"), "￥ 198");
    tapOn("option0");
    EXPECT_EQ(h().get<display::Clip>("option0.bg").currentState(), 2);
    EXPECT_EQ(main()->draft()->optionId, "o0");
}

// Three refusals in order: no duration, no start, start too soon. Each step meets the condition
// before it, so the toast shows which check stopped the tap.
TEST_F(ProjectPages, MainButtonChecksInOrder) {
    http->on(api::projectkk_findById).json({{"message", "0"}});
    openProjectDetail();
    tapOn("btn2");
    EXPECT_EQ(toast(), "\r请先选择服务时长！") << "no durations came";
    // The first page got no durations, so it is closed and a new one is pushed once answerProject
    // has supplied them.
    detail()->clearFn();
    passTransition();

    setNow(10, 45);
    answerProject();
    pushDetail();
    passTransition();
    tapOn("btn2");
    EXPECT_EQ(toast(), "\r请选择服务时间！");
    advance(AttView::HIDE_MS); // a toast that shows takes no other
    pickTime(-1, 0);           // today, moved on to the first start left: 12:30
    setNow(11, 1);             // a minute later 12:30 is less than 90 minutes away
    tapOn("btn2");
    // From 11:01 to 12:30 is 89 minutes, one short of the limit. The start was fine when picked at
    // 10:45, so the button has to measure again against the present clock.
    EXPECT_EQ(toast(), "\r请至少提前1.5小时预约！");
    EXPECT_TRUE(detail()->visible) << "nothing opened";
}

// Checks one rule in two places: the wheel hides starts less than 90 minutes away, and the start
// sent to the technician search is the one the wheel settled on.
TEST_F(ProjectPages, LeadTimeOnTheWheelAndOnTheWire) {
    answerProject();
    answerTechnicians(Json::array({technician("t1", "李静", 5, 10, 800)}));
    struct Case {
        int hour, minute;
        // Rows are half hours counted from 10:00, so row 5 is 12:30 and row 30 is 01:00 of the
        // following night.
        int firstRow;          // the first start left for today
        const char* sentStart; // what goes to the technician search
    };
    // The first start left is now plus 90 minutes, rounded up to a half hour: 10:45 gives 12:15
    // and so 12:30, 11:00 gives 12:30 itself, and 23:10 gives 00:40 and so 01:00.
    const Case cases[] = {
        {10, 45, 5, "2026-3-8 12:30"},  // 10:00 … 12:00 hidden
        {11, 0, 5, "2026-3-8 12:30"},   // exactly 90 minutes ahead is accepted
        {23, 10, 30, "2026-3-9 01:00"}, // the night after: tomorrow's date
    };
    openProjectDetail();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
        setNow(c.hour, c.minute);
        pickTime(-1, 0);
        auto page = detail();
        EXPECT_EQ(page->tempTimeNum, c.firstRow);
        // The pick asked for no movement of the time wheel, so the chosen row must have been moved
        // on from its hidden place to the first one left.
        EXPECT_EQ(page->curTime2, c.firstRow);
        // The rows on both sides of the limit are checked, so a limit that is off by one row fails
        // here.
        EXPECT_FALSE(h().find("timeMcBlack.row" + std::to_string(c.firstRow - 1)).visible);
        EXPECT_TRUE(h().find("timeMcBlack.row" + std::to_string(c.firstRow)).visible);
        EXPECT_EQ(main()->draft()->start, c.sentStart);
        tapOn("btn2");
        passTransition();
        ASSERT_TRUE(main()->nav->find<OrderServiceView>()) << toast();
        EXPECT_EQ(http->last(api::technician_findTechnicianByProjectkkAndDatetime)->var("datetime"), c.sentStart);
        back();
        passTransition();
        ASSERT_TRUE(detail()->visible);
        // Another day shows every start again.
        pickTime(1, 0);
        // Going back to tomorrow also leaves the day wheel where the next case's step of -1
        // expects it.
        EXPECT_EQ(detail()->tempTimeNum, 0);
        EXPECT_TRUE(h().find("timeMcBlack.row0").visible);
    }
}

// A night belongs to the day on which it began. The wheel and the time bar name that day and mark
// the start as the next day's, while the draft carries the real calendar date.
TEST_F(ProjectPages, StartsAfterMidnightNameTheirDay) {
    answerProject();
    struct Case {
        int hour, minute;
        int dayRows; // dragged from the first choice, tomorrow
        const char* firstRowLabel;
        const char* timeBar;
        const char* sentStart; // the real date
    };
    // At 23:20 the limit is 00:50, so 01:00 is first. At 00:30 it is exactly 02:00, the last start
    // of the night that began on the 7th, so that day is still offered, two rows before tomorrow.
    const Case cases[] = {
        {23, 20, -1, "01:00（次日）", "3月8日 周日 / 01:00（次日） >", "2026-3-9 01:00"},
        {0, 30, -2, "02:00（次日）", "3月7日 周六 / 02:00（次日） >", "2026-3-8 02:00"},
    };
    bool opened = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
        setNow(c.hour, c.minute);
        if (!opened) {
            openProjectDetail();
            opened = true;
        } else {
            // The days are counted when the page opens.
            detail()->clearFn();
            passTransition();
            pushDetail();
            passTransition();
        }
        EXPECT_EQ(h().text("dayMcBlack.row0.txt"), c.hour == 0 ? "3月7日 周六" : "3月8日 周日");
        // Row 28 is 14 hours after 10:00, which is midnight, so the next-day mark begins here and
        // row 27 has none.
        EXPECT_EQ(h().text("timeMcBlack.row28.txt"), "00:00（次日）");
        EXPECT_EQ(h().text("timeMcBlack.row27.txt"), "23:30");
        pickTime(c.dayRows, 0);
        auto page = detail();
        const int first = page->tempTimeNum;
        EXPECT_TRUE(h().find("timeMcBlack.row" + std::to_string(first)).visible);
        EXPECT_EQ(h().text("timeMcBlack.row" + std::to_string(first) + ".txt"), c.firstRowLabel);
        EXPECT_EQ(timeBar(), c.timeBar);
        EXPECT_EQ(main()->draft()->start, c.sentStart);
    }
    // Once the whole night is too soon, yesterday is offered no more.
    setNow(0, 31);
    detail()->clearFn();
    passTransition();
    pushDetail();
    passTransition();
    // At 00:31 the limit is 02:01, past the night's last start, so the list begins with the 8th.
    EXPECT_EQ(h().text("dayMcBlack.row0.txt"), "3月8日 周日");
}

TEST_F(ProjectPages, PickerWithoutDraggingGivesTomorrowHalfPastTen) {
    answerProject();
    openProjectDetail();
    tapOn("timeShowMc");
    EXPECT_TRUE(shows("selMc"));
    tapOn("canBtn");
    EXPECT_FALSE(shows("selMc"));
    EXPECT_EQ(main()->draft()->start, "") << "cancel changes nothing";
    // The same undragged picker is now confirmed: the default day is tomorrow, the 9th, and the
    // default time is row 1, 10:30.
    tapOn("timeShowMc");
    tapOn("comBtn");
    EXPECT_EQ(timeBar(), "3月9日 周一 / 10:30 >");
    EXPECT_EQ(main()->draft()->start, "2026-3-9 10:30");
}

TEST_F(ProjectPages, FavouriteNeedsALoginAndIgnoresTapsWhileItIsSent) {
    answerProject();
    openProjectDetail();
    tapOn("favBtn");
    passTransition();
    EXPECT_TRUE(AllPages::myLogin) << "nobody is logged in";

    Globe::USER_OBJ = {{"id", "c1"}, {"phoneNum", "13800138000"}};
    // Must be in place before the login event, since the page asks for the favourite state when
    // that event arrives.
    http->on(api::collection_isCollected).json({{"message", "1"}, {"isCollected", "0"}});
    orvessa::pushBackEvent(Globe::LOGIN_COM);
    settle();
    EXPECT_EQ(http->last(api::collection_isCollected)->var("pkId"), "7");
    AllPages::myLogin.lock()->clearFn();
    AllPages::myCView.changeVisible(true);
    passTransition();

    int refreshes = 0;
    auto sub = orvessa::root()->listen(Globe::PRO_REFRESH, [&](display::Event&) { ++refreshes; });
    // The answer is held back so that the second tap falls while the first request is still open.
    // Without hold the first request would be finished before the second tap.
    http->on(api::collection_addProjectToCollection).hold().json({{"message", "1"}});
    tapOn("favBtn");
    tapOn("favBtn");
    EXPECT_EQ(http->requestsFor(api::collection_addProjectToCollection).size(), 1u) << "the second tap waits";
    http->release();
    settle();
    EXPECT_EQ(h().get<display::Clip>("favBtn").currentState(), 2);
    EXPECT_EQ(refreshes, 1);
    // This answer is not held, so state and refresh count can be checked right after the tap.
    http->on(api::collection_cancelCollect).json({{"message", "1"}});
    tapOn("favBtn");
    EXPECT_EQ(http->last(api::collection_cancelCollect)->var("cId"), "c1");
    EXPECT_EQ(h().get<display::Clip>("favBtn").currentState(), 1);
    EXPECT_EQ(refreshes, 2);
}

// Back depends on how the detail was opened. Each case checks the page reached, whether COL_END is
// sent, and what is left in the draft.
TEST_F(ProjectPages, BackDestinations) {
    answerProject();
    openProjectDetail();
    // Each case opens a detail of its own over the project list.
    detail()->clearFn();
    passTransition();
    struct Case {
        unsigned mode, collect;
        const char* shows;
        bool colEnd;
    };
    // The favourites case has to come last: COL_START closes the project list to which the other
    // three cases return.
    const Case cases[] = {
        {0, 0, "OrderProjectSecondView", false},
        {1, 0, "OrderProjectSecondView", false},
        {1, 1, "OrderProjectSecondView", false},
        {0, 1, "ClientMainView", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " collect " << c.collect);
        const auto mode = c.mode == 0 ? BookingDraft::Mode::byProject : BookingDraft::Mode::byTechnician;
        if (c.colEnd) {
            // As the favourites begin it: the detail straight over the home page.
            ClientMainView::collectProId = "7";
            ClientMainView::collectProName = "中式推拿";
            // The order matters: the first event clears the booking pages away, the second opens
            // the detail for the id and name set above.
            orvessa::pushBackEvent(Globe::COL_START);
            orvessa::pushBackEvent(Globe::COL_PRO_START);
        } else {
            pushDetail(mode, c.collect == 1);
        }
        passTransition();
        // A start is put in so that the last check can tell a draft that was cleared from one that
        // never had a start.
        main()->draft()->start = "2026-3-9 10:30";
        int ends = 0;
        auto sub = orvessa::root()->listen(Globe::COL_END, [&](display::Event&) { ++ends; });
        back();
        passTransition();
        EXPECT_FALSE(detail());
        if (c.colEnd) {
            EXPECT_EQ(shell()->currentTab(), 3) << "back to the account tab";
            EXPECT_TRUE(main()->myPage->visible);
        } else {
            EXPECT_TRUE(shows(c.shows));
        }
        EXPECT_TRUE(Cmain::myBtns->visible);
        EXPECT_EQ(ends, c.colEnd ? 1 : 0);
        EXPECT_EQ(main()->draft()->projectName, "");
        // The start goes only when a booking by project was opened from the list; by technician,
        // or from the favourites, it outlives the project.
        EXPECT_EQ(main()->draft()->start.empty(), c.mode == 0 && c.collect == 0);
    }
}

// openProjectDetail went through the kinds and the list to the detail, so these three pages are on
// the stack when the event comes.
TEST_F(ProjectPages, ColStartClosesEveryBookingPage) {
    answerProject();
    openProjectDetail();
    orvessa::pushBackEvent(Globe::COL_START);
    passTransition();
    EXPECT_FALSE(main()->nav->find<OrderProjectFirstView>());
    EXPECT_FALSE(main()->nav->find<OrderProjectSecondView>());
    EXPECT_FALSE(main()->nav->find<ClientProjectDetView>());
}

/// Stands in for the on-call page: it takes the chosen project.
class OnCallStandIn : public MySprite, public ProjectTaker {
public:
    OnCallStandIn() { name = "OnCallStandIn"; }
    void showPro(const nlohmann::json& project, const std::string& time, const std::string& price,
                 const std::string& id, const std::string& price2) override {
        // Keeps the five values in argument order, with an empty name if the project has none, so
        // that one comparison covers the whole hand-over.
        taken.push_back({project.value("name", ""), time, price, id, price2});
    }
    // One entry per call, so its size also shows that the project was handed over once.
    std::vector<std::vector<std::string>> taken;
};

TEST_F(ProjectPages, OnCallTakesTheProjectAndClosesTheCatalogue) {
    answerKinds(1);
    answerProjects();
    answerProject();
    start();
    auto draft = main()->startDraft(BookingDraft::Mode::onCall);
    auto onCall = main()->nav->push(std::make_shared<OnCallStandIn>());
    passTransition();

    // Back from the kinds goes to the on-call page.
    main()->nav->push(std::make_shared<OrderProjectFirstView>(draft));
    passTransition();
    back();
    passTransition();
    EXPECT_FALSE(main()->nav->find<OrderProjectFirstView>());
    EXPECT_TRUE(onCall->visible);
    // Back closed just the kinds page; had it gone on to the home page, home would be showing.
    EXPECT_FALSE(home()->visible);

    main()->nav->push(std::make_shared<OrderProjectFirstView>(draft));
    passTransition();
    tapOn("kind0");
    passTransition();
    tapOn("project0");
    passTransition();
    EXPECT_FALSE(shows("timeShowMc")) << "the on-call page chooses no time";
    tapOn("option1");
    tapOn("btn2");
    passTransition();
    ASSERT_EQ(onCall->taken.size(), 1u);
    // Option 1 is 90 minutes at 288, and both price arguments carry that amount.
    EXPECT_EQ(onCall->taken[0], (std::vector<std::string>{"中式推拿", "90", "288", "o1", "288"}));
    EXPECT_FALSE(main()->nav->find<OrderProjectFirstView>()) << "the catalogue closed";
    EXPECT_FALSE(main()->nav->find<OrderProjectSecondView>());
    EXPECT_FALSE(main()->nav->find<ClientProjectDetView>()) << "and the detail went back";
    EXPECT_TRUE(onCall->visible);
    EXPECT_EQ(main()->draft()->optionId, "") << "going back clears the choice; the on-call page holds it";
}

} // namespace
