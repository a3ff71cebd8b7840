// The favourites: both lists and what reloads them, a favourite technician's and project's own
// pages, and a booking started from one that comes back to it.
#include <gtest/gtest.h>

#include "../main/BookingFixture.h"
#include "app/client/ClientAccount.h"
#include "app/client/account/ClientCollectProView.h"
#include "app/client/account/ClientCollectSerView.h"
#include "app/client/account/ClientCollectView.h"
#include "app/client/main/BookingDraft.h"
#include "app/client/main/project/ClientProjectDetView.h"
#include "app/client/main/service/ClientServiceDetView.h"
#include "app/orvessa.h"
#include "app/service/ServiceProjectView.h"
#include "app/service/ServiceScoreView.h"
#include "display/Clip.h"
#include "display/TextField.h"

using namespace app;

namespace {

// Drives the favourites pages through the real shell with scripted server answers. A test scripts
// its answers first, then calls openFavourites(), because opening the page already sends the list
// requests. After that it taps by clip name and checks three things: what is shown, what was sent,
// and which page is on top of the account tab's stack.
class Favourites : public apptest::BookingFixture {
protected:
    // The account tab is held weakly, so lock() gives null once the tab is gone. top()
    // dereferences the result unchecked and so needs the tab to exist.
    std::shared_ptr<ClientAccount> account() { return Cmain::myAccount.lock(); }
    template <class Page>
    std::shared_ptr<Page> top() {
        // Looks at the account tab's own stack. Pages of a booking lie on the home tab's stack and
        // are read through main->nav instead. The tests take a true result as proof that a page of
        // that type is on top.
        return account()->nav->top<Page>();
    }

    // The stars are Json rather than a number so that a row can carry null or a fraction. The
    // photo path follows the id: "t1" gives images/t1.jpg, which answerTechnicians() scripts as
    // t1.jpg.
    static Json favouriteTechnician(const char* id, const char* name, Json stars) {
        return {{"id", id},
                {"name", name},
                {"orderCount", 12},
                {"photo", std::string("images/") + id + ".jpg"},
                {"starLevel", stars}};
    }
    void answerTechnicians(Json rows) {
        // The photos are scripted while rows still holds its data; the statement after this moves
        // rows into the list answer, so the order must stay.
        for (const auto& r : rows) http->on(r["id"].get<std::string>() + ".jpg").body(jpegOf(200, 200));
        http->on(api::technician_showCollectedTechnicians)
            .json({{"message", "1"}, {"pagination", {{"rows", std::move(rows)}}}});
    }
    void answerProjects(Json rows) {
        // The picture is scripted whether or not a row names it, so a test with project 7 needs no
        // step of its own for images/p7.jpg.
        http->on("p7.jpg").body(jpegOf(640, 360));
        http->on(api::projectkk_findProjectByCollection)
            .json({{"message", "1"}, {"pagination", {{"rows", std::move(rows)}}}});
    }
    // Distance and orders are Json so that a case can send a number, a string or null. The null
    // introduction makes the page show its "暂无简介" text, and the four stars give four filled
    // hearts.
    void answerTechnician(Json distance, Json orders = 31) {
        Json t = {{"id", "t1"},     {"name", "李静"},       {"phoneNum", "13900001111"}, {"photo", ""},
                  {"starLevel", 4}, {"orderCount", orders}, {"introduce", nullptr},      {"distance", distance}};
        http->on(api::technician_findById).json({{"message", "1"}, {"technician", t}});
    }
    // "1" means already a favourite and puts favBtn in state 2; "0" leaves it in state 1.
    // Technician and project pages ask through the same operation, so one answer serves both.
    void answerCollected(const char* yes) {
        http->on(api::collection_isCollected).json({{"message", "1"}, {"isCollected", yes}});
    }
    /// The account tab, and its favourites as the account page's 收藏 opens them.
    void openFavourites() {
        start();
        // The login record is set before the account tab is opened. Its id, c1, is the cId that
        // both list requests carry.
        Globe::USER_OBJ = {{"id", "c1"}, {"phoneNum", "13800001111"}};
        shell()->selectTab(3);
        passTransition();
        // A failed ASSERT returns from this helper only, not from the test that called it.
        ASSERT_TRUE(account()->addCollect());
        passTransition();
        runOut();
    }
    // Four rounds of settling and 300 ms, 1200 ms in all. One round is not enough for chained
    // work: the projects are asked for after the technicians have answered, and pictures come
    // after their rows.
    void runOut() {
        for (int i = 0; i < 4; ++i) {
            settle();
            advance(300);
        }
    }
    // Reads heart0 to heart4 of a holder: state 3 is a filled heart, state 1 an empty one. Four
    // stars therefore read {3, 3, 3, 3, 1}.
    std::vector<int> hearts(const std::string& holder) {
        std::vector<int> s;
        for (int i = 0; i < 5; ++i)
            s.push_back(h().get<display::Clip>(holder + ".heart" + std::to_string(i)).currentState());
        return s;
    }
    std::vector<std::string> names(const std::vector<rec::Technician>& ts) {
        std::vector<std::string> out;
        for (const auto& t : ts) out.push_back(t.name);
        return out;
    }
};

TEST_F(Favourites, ListsTheTechniciansThenTheProjectsInTwoTabs) {
    answerTechnicians(Json::array({favouriteTechnician("t1", "李静", 5), favouriteTechnician("t2", "王芳", nullptr),
                                   favouriteTechnician("t3", "赵敏", 3.5), favouriteTechnician("t4", "周洁", 0)}));
    answerProjects(Json::array({{{"id", "7"}, {"name", "中式推拿"}, {"weipic", "images/p7.jpg"}}}));
    openFavourites();
    const auto& sent = http->requests();
    // Both searches run over the same vector, so comparing the two iterators compares the order in
    // which the requests went out.
    const auto technicians = std::find_if(sent.begin(), sent.end(), [](const auto& r) {
        return r.operation == api::technician_showCollectedTechnicians;
    });
    const auto projects = std::find_if(
        sent.begin(), sent.end(), [](const auto& r) { return r.operation == api::projectkk_findProjectByCollection; });
    // Without this check a missing projects request would pass the comparison below, because end()
    // is greater than any found position. A missing technicians request needs no such check: end()
    // is not less than a found one, so the comparison fails.
    ASSERT_NE(projects, sent.end());
    EXPECT_LT(technicians, projects) << "the projects wait for the technicians";
    // Both lists ask for one large page, the first 100 rows, for the logged-in customer.
    for (const auto* op : {api::technician_showCollectedTechnicians, api::projectkk_findProjectByCollection}) {
        const auto r = http->last(op);
        EXPECT_EQ(r->var("cId"), "c1");
        EXPECT_EQ(r->var("rows"), "100");
        EXPECT_EQ(r->var("page"), "1");
    }
    EXPECT_EQ(h().text("ClientCollectView.myPage.titleBar.titleTxt"), "我的收藏");
    // Tab 1, the projects, shows first.
    EXPECT_TRUE(shows("project0"));
    EXPECT_EQ(h().text("project0.titleTxt"), "中式推拿");
    EXPECT_FALSE(shows("service0"));

    tapOn("titleBar2");
    EXPECT_FALSE(shows("project0"));
    EXPECT_EQ(h().text("service0.nameTxt"), "李静");
    EXPECT_EQ(h().text("service0.numTxt"), "12");
    EXPECT_FALSE(shows("service0.disTxt")) << "no distance in the favourites";
    // The four rows cover the star values: 5 fills all hearts, null and 0 both fill none, and 3.5
    // reaches the fourth heart.
    EXPECT_EQ(hearts("service0"), (std::vector<int>{3, 3, 3, 3, 3}));
    EXPECT_EQ(hearts("service1"), (std::vector<int>{1, 1, 1, 1, 1})) << "no score: no heart";
    EXPECT_EQ(hearts("service2"), (std::vector<int>{3, 3, 3, 3, 1})) << "3.5 fills four";
    EXPECT_EQ(hearts("service3"), (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_EQ(h().find("service3.picMc").width(), ClientCollectView::PHOTO_WIDTH) << "the photos came in order";
    // The mask marks the chosen tab by standing at the x of that tab's title.
    EXPECT_DOUBLE_EQ(h().find("ClientCollectView.myPage.titleBarMask").x, h().find("titleBar2").x);
    tapOn("titleBar1");
    EXPECT_TRUE(shows("project0"));
    // Still the one request from opening, although both tabs have been shown: switching only
    // changes which loaded list is visible.
    EXPECT_EQ(http->requestsFor(api::projectkk_findProjectByCollection).size(), 1u) << "a tab switch asks nothing";
}

TEST_F(Favourites, EachTabSaysItsOwnEmptinessAndAFailedReadOffersToTryAgain) {
    // The projects have an answer ready, so their missing request below shows that the chain
    // stopped at the failed technicians, not that nothing could answer.
    answerProjects(Json::array());
    http->on(api::technician_showCollectedTechnicians).fail();
    openFavourites();
    EXPECT_TRUE(http->requestsFor(api::projectkk_findProjectByCollection).empty())
        << "no projects while the technicians failed";
    // The projects tab is in front and its own read never began, yet it too offers the retry.
    EXPECT_EQ(h().text("emptyTxt"), RowList<rec::Project>::RETRY_TEXT);
    // Replaces the failing script before the tap. The retry then starts with the technicians again
    // and, once they have answered, goes on to the projects for the first time.
    answerTechnicians(Json::array());
    tapOn("emptyTxt");
    runOut();
    EXPECT_EQ(http->requestsFor(api::projectkk_findProjectByCollection).size(), 1u);
    auto page = top<ClientCollectView>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(h().visible("emptyTxt"));
    // Both reads have now succeeded with no rows, so the retry text gives way to a text that
    // differs by tab.
    EXPECT_EQ(h().text("emptyTxt"), ClientCollectView::NO_PROJECTS_TEXT);
    tapOn("titleBar2");
    EXPECT_EQ(h().text("emptyTxt"), ClientCollectView::NO_TECHNICIANS_TEXT);
}

TEST_F(Favourites, RefreshEventsReloadTheirListWhileThePageIsOpen) {
    answerTechnicians(Json::array({favouriteTechnician("t1", "李静", 5)}));
    answerProjects(Json::array());
    openFavourites();
    // Counts over the whole test, so the numbers below add up: the first load is included in each
    // of them.
    const auto asked = [&](const char* op) { return http->requestsFor(op).size(); };
    ASSERT_EQ(asked(api::technician_showCollectedTechnicians), 1u);
    // The second technician is put into the answer before the event, so the longer list can only
    // come from a new read.
    answerTechnicians(Json::array({favouriteTechnician("t1", "李静", 5), favouriteTechnician("t2", "王芳", 2)}));
    // The head refresh of the account pages is the same event.
    orvessa::pushBackEvent(Globe::HEAD_REFRESH);
    runOut();
    EXPECT_EQ(asked(api::technician_showCollectedTechnicians), 2u);
    EXPECT_EQ(asked(api::projectkk_findProjectByCollection), 1u) << "the first load only chains the projects";
    EXPECT_EQ(names(top<ClientCollectView>()->technicians()), (std::vector<std::string>{"李静", "王芳"}));
    answerProjects(Json::array({{{"id", "7"}, {"name", "中式推拿"}, {"weipic", ""}}}));
    // This event concerns the projects alone; the answer scripted just before turns the empty list
    // into one row.
    orvessa::pushBackEvent(Globe::PRO_REFRESH);
    runOut();
    EXPECT_EQ(h().text("project0.titleTxt"), "中式推拿");
    // Gone, the page hears nothing.
    back();
    // The transition has to finish first, so that the page is really off the stack when the next
    // event is raised.
    passTransition();
    orvessa::pushBackEvent(Globe::PRO_REFRESH);
    runOut();
    // Two reads: the first load and the refresh while the page was open. A page still listening
    // after it closed would make it three.
    EXPECT_EQ(asked(api::projectkk_findProjectByCollection), 2u);
}

TEST_F(Favourites, ATechnicianPageShowsDistanceOrdersAndIntroduction) {
    struct Case {
        Json distance, orders;
        const char *juli, *count;
    };
    // Distances are in metres. Below 1000 they show as metres, from 1000 as kilometres with one
    // decimal cut off, not rounded: 1290 gives 1.2 and 99999 gives 99.9. From 100000 the text is
    // "100+", and null counts as 0 m. The order count may come as a number or a string, and null
    // shows as 0.
    const Case cases[] = {
        {999, 31, "距我 999 m", "累计接单：31次"},    {1000, 0, "距我 1 km", "累计接单：0次"},
        {1290, "7", "距我 1.2 km", "累计接单：7次"},  {99999, nullptr, "距我 99.9 km", "累计接单：0次"},
        {100000, 5, "距我 100+ km", "累计接单：5次"}, {nullptr, 5, "距我 0 m", "累计接单：5次"},
    };
    answerTechnicians(Json::array({favouriteTechnician("t1", "李静", 4)}));
    answerProjects(Json::array());
    answerCollected("1");
    openFavourites();
    tapOn("titleBar2");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.juli);
        // The answer is replaced before each tap. The page reads the technician anew on opening,
        // so the six cases can share one list row.
        answerTechnician(c.distance, c.orders);
        tapOn("service0");
        passTransition();
        runOut();
        ASSERT_TRUE(top<ClientCollectSerView>());
        // The chosen id is left in a static of the main view, not in the page itself.
        EXPECT_EQ(ClientMainView::collectSerId, "t1");
        EXPECT_EQ(h().text("ClientCollectSerView.myPage.info.juliTxt"), c.juli);
        EXPECT_EQ(h().text("ClientCollectSerView.myPage.info.orderTimeTxt"), c.count);
        EXPECT_EQ(h().text("ClientCollectSerView.myPage.info.detTxt"), "暂无简介");
        EXPECT_EQ(hearts("ClientCollectSerView.myPage.info"), (std::vector<int>{3, 3, 3, 3, 1}));
        EXPECT_EQ(h().get<display::Clip>("ClientCollectSerView.myPage.info.favBtn").currentState(), 2);
        EXPECT_FALSE(h().exists("ClientCollectSerView.myPage.info.timeMc")) << "no schedule";
        EXPECT_TRUE(Cmain::myBtns->visible);
        back();
        passTransition();
        EXPECT_TRUE(top<ClientCollectView>());
    }
    // Looks at the last of the six openings: the page asks by the id of the tapped row and sends a
    // position along with it.
    const auto r = http->last(api::technician_findById);
    EXPECT_EQ(r->var("id"), "t1");
    EXPECT_EQ(r->var("longitude"), "121.47");
    EXPECT_EQ(http->last(api::collection_isCollected)->var("tId"), "t1");
}

TEST_F(Favourites, AFavouriteTechniciansProjectsAndRatingsOpenOverItsPageAndGoBackToIt) {
    answerTechnicians(Json::array({favouriteTechnician("t1", "李静", 4)}));
    answerProjects(Json::array());
    answerCollected("1");
    answerTechnician(999);
    http->on(api::projectkk_findProjectByTechnicianId)
        .json({{"message", "1"}, {"pagination", {{"rows", Json::array()}}}});
    http->on(api::comment_findCommentByTechnicianId).json({{"message", "1"}, {"comments", Json::array()}});
    http->on(api::comment_queryAppraise).json({{"message", "1"}});
    openFavourites();
    tapOn("titleBar2");
    tapOn("service0");
    passTransition();
    runOut();
    tapOn("ClientCollectSerView.myPage.info.proMc");
    passTransition();
    runOut();
    // The projects page lies on the same account stack, over the technician's page, which is why
    // one back step uncovers that page again.
    EXPECT_TRUE(top<ServiceProjectView>());
    EXPECT_EQ(http->last(api::projectkk_findProjectByTechnicianId)->var("tId"), "t1");
    back();
    passTransition();
    EXPECT_TRUE(top<ClientCollectSerView>());
    tapOn("ClientCollectSerView.myPage.info.recordBtn");
    passTransition();
    runOut();
    EXPECT_TRUE(top<ServiceScoreView>());
    EXPECT_EQ(http->last(api::comment_findCommentByTechnicianId)->var("tId"), "t1");
    back();
    passTransition();
    EXPECT_TRUE(top<ClientCollectSerView>());
}

TEST_F(Favourites, RemovingAndAddingAgainOnItsPageShowsInTheListBehind) {
    answerTechnicians(Json::array({favouriteTechnician("t1", "李静", 4)}));
    answerProjects(Json::array());
    answerCollected("1");
    answerTechnician(800);
    openFavourites();
    tapOn("titleBar2");
    tapOn("service0");
    passTransition();
    runOut();
    http->on(api::collection_cancelCollect).json({{"message", "1"}});
    // The shorter list is scripted before the tap, so that a read set off by the removal already
    // finds the technician gone.
    answerTechnicians(Json::array());
    tapOn("ClientCollectSerView.myPage.info.favBtn");
    runOut();
    EXPECT_EQ(http->last(api::collection_cancelCollect)->var("tId"), "t1");
    EXPECT_EQ(h().get<display::Clip>("ClientCollectSerView.myPage.info.favBtn").currentState(), 1);
    // A failed add keeps the mark, so the next tap tries the same again.
    http->on(api::collection_addTechnicianToCollection).fail();
    tapOn("ClientCollectSerView.myPage.info.favBtn");
    // Settles without the 1200 ms that runOut() would add, so the toast can still be read.
    settle();
    EXPECT_EQ(toast(), MySprite::NET_FAIL_TEXT);
    EXPECT_EQ(h().get<display::Clip>("ClientCollectSerView.myPage.info.favBtn").currentState(), 1);
    back();
    passTransition();
    // The test itself calls no reload between the removal and this check; the list is empty
    // because of what the technician's page did.
    EXPECT_TRUE(top<ClientCollectView>()->technicians().empty());
    EXPECT_EQ(h().text("emptyTxt"), ClientCollectView::NO_TECHNICIANS_TEXT);

    answerTechnicians(Json::array({favouriteTechnician("t1", "李静", 4)}));
    // Puts the technician back into the list directly, so that its row can be tapped again.
    top<ClientCollectView>()->loadTechnicians();
    runOut();
    tapOn("service0");
    passTransition();
    runOut();
    // The row is still listed, but the server now says it is no favourite. The next opening must
    // show state 1, which proves that the mark comes from isCollected and not from the list.
    answerCollected("0");
    back();
    passTransition();
    tapOn("service0");
    passTransition();
    runOut();
    EXPECT_EQ(h().get<display::Clip>("ClientCollectSerView.myPage.info.favBtn").currentState(), 1);
    http->on(api::collection_addTechnicianToCollection).json({{"message", "1"}});
    // Lets an earlier toast run past its HIDE_MS, so that it is not still up when the button is
    // tapped.
    advance(AttView::HIDE_MS + 100);
    tapOn("ClientCollectSerView.myPage.info.favBtn");
    runOut();
    EXPECT_EQ(h().get<display::Clip>("ClientCollectSerView.myPage.info.favBtn").currentState(), 2);
    back();
    passTransition();
    EXPECT_EQ(names(top<ClientCollectView>()->technicians()), (std::vector<std::string>{"李静"}));
}

TEST_F(Favourites, BookingAFavouriteTechnicianRunsInTheHomeTabAndComesBackToItsPage) {
    answerTechnicians(Json::array({favouriteTechnician("t1", "李静", 4)}));
    answerProjects(Json::array());
    answerCollected("1");
    answerTechnician(800);
    http->on(api::technician_testNextFourDay).json({{"message", "1"}, {"dates", Json::array()}});
    openFavourites();
    tapOn("titleBar2");
    tapOn("service0");
    passTransition();
    runOut();
    // Kept to compare later: coming back must show this very page object, not a new one built in
    // its place.
    auto page = top<ClientCollectSerView>();
    ASSERT_TRUE(page);
    // Another booking begun in the home tab.
    auto main = Cmain::myMain.lock();
    // Leaves a draft of a different mode in the home tab. The booking started below has to put its
    // own in its place, or the mode checks after it fail.
    main->startDraft(BookingDraft::Mode::onCall);
    tapOn("ClientCollectSerView.myPage.btn2");
    passTransition();
    runOut();
    // Tab 1 is the home tab and tab 3 the account tab. The booking runs on the home tab's stack
    // while the favourite's page stays on its own.
    EXPECT_EQ(shell()->currentTab(), 1);
    ASSERT_TRUE(main->draft());
    EXPECT_TRUE(main->draft()->fromFavourites);
    EXPECT_TRUE(main->draft()->byTechnician());
    auto detail = main->nav->top<ClientServiceDetView>();
    ASSERT_TRUE(detail);
    EXPECT_TRUE(shows("ClientServiceDetView.myPage.info.timeMc")) << "a booking by technician picks its time";
    EXPECT_EQ(http->last(api::technician_findById)->var("id"), "t1");
    // The back key is the booking's now: the favourite's page ignores it in the hidden tab.
    back();
    passTransition();
    runOut();
    EXPECT_EQ(shell()->currentTab(), 3);
    // One page is left, the home tab's root. A larger number would mean that a later visit to the
    // home tab still finds the abandoned booking page.
    EXPECT_EQ(main->nav->size(), 1u) << "the booking's page left the home tab";
    EXPECT_EQ(top<ClientCollectSerView>(), page) << "the favourite's page, as it was left";
    EXPECT_TRUE(page->visible);
    EXPECT_EQ(h().text("ClientCollectSerView.myPage.info.nameTxt"), "李静");
    // With the account tab in front again, the back key belongs to the favourite's page and closes
    // it.
    back();
    passTransition();
    EXPECT_TRUE(top<ClientCollectView>());
}

TEST_F(Favourites, AFavouriteProjectLeavesTheBookingUnderWayAloneUntilItIsBooked) {
    answerTechnicians(Json::array());
    answerProjects(Json::array({{{"id", "7"}, {"name", "中式推拿"}, {"weipic", "images/p7.jpg"}}}));
    // A picture that cannot be had is left out; the text after it still shows.
    answerProject("@text传统中式手法。##missing.jpg##@text第二段");
    http->on("missing.jpg").fail();
    answerCollected("0");
    openFavourites();
    // What a booking under way in the home tab chose.
    auto main = Cmain::myMain.lock();
    // The pointer keeps this draft alive after the home tab drops it, so its fields can still be
    // read at the end of the test.
    auto underWay = main->startDraft(BookingDraft::Mode::byTechnician);
    underWay->projectName = "足部护理";
    underWay->picture = "images/foot.jpg";
    tapOn("project0");
    passTransition();
    runOut();
    auto page = top<ClientCollectProView>();
    ASSERT_TRUE(page);
    // Looking at a favourite must neither replace the draft nor write its own name or picture into
    // it, so the pointer and both fields are checked.
    EXPECT_EQ(main->draft(), underWay);
    EXPECT_EQ(underWay->projectName, "足部护理");
    EXPECT_EQ(underWay->picture, "images/foot.jpg");
    EXPECT_EQ(ClientMainView::collectProId, "7");
    EXPECT_EQ(h().text("ClientCollectProView.myPage.titleBar.titleTxt"), "中式推拿");
    EXPECT_EQ(http->last(api::collection_isCollected)->var("pkId"), "7");
    // Text, picture, text: with the failed picture left out two blocks remain, and the second text
    // moves up to index 1.
    ASSERT_EQ(page->description().blocks().size(), 2u);
    EXPECT_EQ(page->description().blocks()[1]->child<display::TextField>("txt")->text(), "第二段");
    // The parts used for choosing a time, a number or a price belong to a booking and stay hidden
    // on a favourite's page.
    for (const char* hidden : {"timeShowMc", "selMc", "info.priceTxt", "info.timesMc"})
        EXPECT_FALSE(shows(std::string("ClientCollectProView.myPage.") + hidden)) << hidden;

    // Declared before the listener that captures it by reference, so it is destroyed after sub.
    int refreshes = 0;
    auto sub = orvessa::root()->listen(Globe::PRO_REFRESH, [&](display::Event&) { ++refreshes; });
    http->on(api::collection_addProjectToCollection).json({{"message", "1"}});
    tapOn("ClientCollectProView.myPage.info.favBtn");
    runOut();
    EXPECT_EQ(http->last(api::collection_addProjectToCollection)->var("pkId"), "7");
    // One successful add raises PRO_REFRESH once, the event on which the list page reads its
    // projects again.
    EXPECT_EQ(refreshes, 1);

    tapOn("ClientCollectProView.myPage.btn2");
    passTransition();
    runOut();
    EXPECT_EQ(shell()->currentTab(), 1);
    ASSERT_NE(main->draft(), underWay) << "a booking of its own";
    EXPECT_TRUE(main->draft()->byProject());
    EXPECT_TRUE(main->draft()->fromFavourites);
    // The old draft was replaced, not reused: its name is unchanged although the new one carries
    // the favourite's.
    EXPECT_EQ(underWay->projectName, "足部护理");
    auto detail = main->nav->top<ClientProjectDetView>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(h().text("ClientProjectDetView.myPage.titleBar.titleTxt"), "中式推拿");
    EXPECT_EQ(main->draft()->projectName, "中式推拿") << "the booking set it itself";
    back();
    passTransition();
    runOut();
    EXPECT_EQ(shell()->currentTab(), 3);
    EXPECT_EQ(top<ClientCollectProView>(), page);
    EXPECT_TRUE(page->visible);
}

} // namespace
