/*
 * Opens the shell against scripted server answers and checks the home page from outside: banner,
 * booking entries, city picker, scrolling and the recovery after a failed connection. A test
 * registers its answers, calls openShell, then taps, drags or lets time pass, and reads the result
 * from the display tree, the booking draft or Globe. SetUp supplies three cities, which a test can
 * replace before it opens the shell. The city picker and the current city are shared by the whole
 * app, so the tests look at both the page and those globals.
 */
#include <gtest/gtest.h>

#include "../ClientFixture.h"
#include "app/AllPages.h"
#include "app/client/Cmain.h"
#include "app/client/main/project/ClientProjectDetView.h"
#include "app/client/main/service/ClientServiceDetView.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/SelListView.h"
#include "display/Clip.h"
#include "display/TextField.h"

using namespace app;

namespace {

class Home : public apptest::ClientFixture {
protected:
    void SetUp() override { answerCities(cities({{"11", "北京"}, {"12", "上海"}, {"13", "杭州"}})); }

    // The second entry has a picture but no link, and each picture is 640 wide, the same as one
    // step of the strip.
    void threeBanners() {
        answerBanner(Json::array({{{"url", "images/b1.jpg"}, {"picurl", "https://example.com/spring"}},
                                  {{"url", "images/b2.jpg"}, {"picurl", ""}},
                                  {{"url", "images/b3.jpg"}, {"picurl", "https://example.com/three"}}}));
        for (auto* n : {"b1.jpg", "b2.jpg", "b3.jpg"}) http->on(n).body(jpegOf(640, 300));
    }
    display::Sprite& strip() { return h().get<display::Sprite>("picMc"); }
    // State 2 marks the dot of the current banner and 1 the others. The static cast relies on
    // pointMc holding nothing but clips.
    std::vector<int> dotStates() {
        std::vector<int> s;
        for (auto& d : h().get<display::Sprite>("pointMc").children())
            s.push_back(std::static_pointer_cast<display::Clip>(d)->currentState());
        return s;
    }
    void swipeBanner(double dx) { drag({400, 240}, dx, 0, 5); }
};

TEST_F(Home, BannerDotsAndSwipes) {
    threeBanners();
    openShell();
    auto page = home();
    ASSERT_EQ(page->loadedCount(), 3);
    // The dots stand 32 apart around the middle of the 640 wide stage, hence 288, 320 and 352 for
    // three.
    std::vector<double> xs;
    for (auto& d : h().get<display::Sprite>("pointMc").children()) xs.push_back(d->x);
    EXPECT_EQ(xs, (std::vector<double>{288, 320, 352}));
    EXPECT_EQ(dotStates(), (std::vector<int>{2, 1, 1}));
    // Pictures lie side by side in the strip, so the third begins at 2 * 640.
    EXPECT_EQ(strip().childAt(2)->x, 1280);

    struct Step {
        double dx;
        int position;
        std::vector<int> dots;
    };
    // The steps build on each other: each begins at the position the one before left, the first at
    // 0. The distance has to exceed 50 to change the banner, so 50 falls back and 51 moves on.
    const std::vector<Step> steps = {
        {-200, 1, {1, 2, 1}}, {-200, 2, {1, 1, 2}}, {-200, 2, {1, 1, 2}}, // stays on the last
        {200, 1, {1, 2, 1}},  {50, 1, {1, 2, 1}},   {-50, 1, {1, 2, 1}},  // 50 or less: back in place
        {51, 0, {2, 1, 1}},   {300, 0, {2, 1, 1}},
    };
    for (const auto& s : steps) {
        swipeBanner(s.dx);
        // Gives the strip time to slide into place; its x is only a multiple of 640 once it rests.
        advance(500);
        EXPECT_EQ(page->bannerPosition(), s.position) << "swipe " << s.dx;
        EXPECT_DOUBLE_EQ(strip().x, -640.0 * s.position) << "swipe " << s.dx;
        EXPECT_EQ(dotStates(), s.dots) << "swipe " << s.dx;
    }
    // The strip follows the finger sideways during the drag.
    press(400, 240);
    move(350, 240);
    move(300, 240);
    // The steps above ended at position 0, where the strip's x is 0, so a finger moved from 400 to
    // 300 puts it at -100. Letting go then counts as a swipe, as 100 is over the limit of 50.
    EXPECT_DOUBLE_EQ(strip().x, -100);
    release(300, 240);
    advance(500);
    EXPECT_EQ(page->bannerPosition(), 1);
    EXPECT_DOUBLE_EQ(h().get<display::Sprite>("info").y, 0) << "a banner drag never scrolls the page";
}

TEST_F(Home, BannerTapsOpenTheirLinks) {
    threeBanners();
    openShell();
    // A tap opens the link of the current position, so the test swipes between taps to reach the
    // other two entries.
    h().tap("picMc");
    EXPECT_EQ(links.opened, (std::vector<std::string>{"https://example.com/spring"}));
    swipeBanner(-200);
    advance(500);
    h().tap("picMc");
    EXPECT_EQ(links.opened.size(), 1u) << "an empty link opens nothing";
    swipeBanner(-200);
    advance(500);
    h().tap("picMc");
    EXPECT_EQ(links.opened.back(), "https://example.com/three");
}

TEST_F(Home, EmptyUrlsAndFailingPicturesLeaveTheStripShorter) {
    answerBanner(Json::array({{{"url", ""}, {"picurl", "https://example.com/none"}},
                              {{"url", "images/bad.jpg"}, {"picurl", ""}},
                              {{"url", "images/ok.jpg"}, {"picurl", "https://example.com/ok"}}}));
    http->on("bad.jpg").status(404);
    http->on("ok.jpg").body(jpegOf(640, 300));
    openShell();
    EXPECT_EQ(http->requestsFor("bad.jpg").size(), 5u) << "given up after five failures in a row";
    // Of three entries one has no url and one fails, so a single picture is loaded while the count
    // stays 3. Position 0 still belongs to the first entry, and the tap opens that entry's link.
    EXPECT_EQ(home()->loadedCount(), 1);
    EXPECT_EQ(home()->bannerCount(), 3);
    EXPECT_EQ(dotStates().size(), 3u) << "dots are counted per entry";
    h().tap("picMc");
    EXPECT_EQ(links.opened, (std::vector<std::string>{"https://example.com/none"})) << "links per entry too";
}

TEST_F(Home, NoBannerWithoutAnAnswer) {
    // A message of "0" is a refusal: the page opens all the same, with neither banners nor dots.
    http->on(api::picture_findByType).json({{"message", "0"}});
    openShell();
    EXPECT_EQ(home()->bannerCount(), 0);
    EXPECT_TRUE(dotStates().empty());
}

TEST_F(Home, EntriesSetTheBookingSelectionAndDragsAreIgnored) {
    answerBanner(Json::array());
    // Refusals are enough for the two list pages, because this test only asks whether they open,
    // not what they show.
    http->on(api::kind_pageQuery).json({{"message", "0"}});
    http->on(api::technician_findTechnicianByProjectkk).json({{"message", "0"}});
    // Known before the shell opens, so that the technician list has no need to look for the phone
    // first.
    Globe::LOC_X = 121.47;
    Globe::LOC_Y = 31.23;
    openShell();
    using Mode = BookingDraft::Mode;
    struct Case {
        const char* btn;
        Mode mode;
        const char* opens; // the page the entry opens; nothing while it is still to come
    };
    const Case cases[] = {{"btn1", Mode::byProject, "OrderProjectFirstView"},
                          {"btn2", Mode::byTechnician, "OrderServiceView"},
                          {"btn3", Mode::onCall, "AppointmentAnytimeView"}};
    auto main = Cmain::myMain.lock();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.btn);
        // This draft carries the favourites flag, so the check further down proves that the entry
        // made a new draft and did not just change the mode of the old one.
        const auto before = main->startDraft(Mode::byProject, true);
        // More than two pointer moves ending on the entry: a drag, not a tap.
        auto at = centreOf(h().find(c.btn));
        // Three moves count as a drag although they cover 6 pixels and end on the button. The next
        // line ends on the same point with two moves and counts as a tap.
        drag({at.x, at.y - 6}, 0, 6, 3);
        EXPECT_EQ(main->draft(), before);
        drag({at.x, at.y - 2}, 0, 2, 2);
        ASSERT_NE(main->draft(), before) << "a booking begins with a draft of its own";
        EXPECT_EQ(main->draft()->mode, c.mode);
        EXPECT_FALSE(main->draft()->fromFavourites);
        passTransition();
        if (!c.opens) {
            EXPECT_TRUE(home()->visible && home()->x == 0) << "nothing opened, so the home page stays";
            continue;
        }
        EXPECT_TRUE(h().visible(c.opens));
        EXPECT_FALSE(home()->visible);
        back();
        passTransition();
        EXPECT_TRUE(home()->visible && home()->x == 0) << "back from the entry's page";
    }
    // Compares the draft itself and not its contents, so even an identical new draft would fail
    // the test.
    const auto before = main->draft();
    http->on(app::api::notice_findAll).json({{"message", "1"}, {"pagination", {{"rows", Json::array()}}}});
    h().tap("btn4");
    EXPECT_EQ(main->draft(), before) << "lessons begin no booking";
    passTransition();
    EXPECT_TRUE(h().visible("LessonListView"));
    EXPECT_FALSE(home()->visible);
}

TEST_F(Home, CityPicker) {
    answerBanner(Json::array());
    openShell();
    h().tap("cityBtn");
    // One picker serves the whole app, so it is reached through its global and not through the
    // home page.
    auto& picker = *orvessa::mySelList;
    ASSERT_TRUE(picker.visible);
    advance(1100);  // the notice that no position is known hides by itself
    press(30, 600); // on the frame, left of the rows
    release(30, 600);
    EXPECT_TRUE(picker.visible) << "a tap beside the rows keeps it open";
    // Rows follow the order of the city list, so row2 is the third city, with id 13.
    h().tap("row2");
    EXPECT_FALSE(picker.visible);
    EXPECT_EQ(Globe::CUR_CITY_ID, "13");
    EXPECT_EQ(Globe::CUR_CITY, "杭州");
    EXPECT_EQ(h().text("cityTxt"), "杭州");
    // Leaving through selBack closes the picker and keeps the city chosen before.
    h().tap("cityBtn");
    h().tap("selBack");
    EXPECT_FALSE(picker.visible);
    EXPECT_EQ(Globe::CUR_CITY, "杭州");
    // Once closed, the page no longer acts on the picker's taps.
    picker.showList({"北京"}, {"11"}, 1);
    // This time the picker was opened directly and not with cityBtn, so a page still listening
    // would wrongly switch to 北京.
    h().tap("row0");
    EXPECT_EQ(Globe::CUR_CITY, "杭州");
}

TEST_F(Home, ScrollsVerticallyOnShortScreens) {
    makeStage(640, 700);
    // Called again by hand, because the city answer has to be in place for the new stage as well.
    SetUp();
    answerBanner(Json::array());
    openShell();
    auto& scroll = home()->scroll();
    ASSERT_FALSE(scroll.fits());
    auto& info = h().get<display::Sprite>("info");
    // barLength is negative or zero: it is the lowest y the content may take. The tab bar's height
    // is taken off too, since the bar covers the bottom of the stage.
    EXPECT_DOUBLE_EQ(scroll.barLength(), 700 - info.height() - Cmain::myBtns->height())
        << "the content's end stays clear of the tab bar";
    // 2000 pixels is far more than the content can move, so the page has to come to rest exactly
    // at its limit, and at 0 on the way back.
    drag({170, 560}, 0, -2000, 6);
    advance(300);
    EXPECT_DOUBLE_EQ(info.y, scroll.barLength());
    drag({170, 100}, 0, 2000, 6);
    advance(300);
    EXPECT_DOUBLE_EQ(info.y, 0);
}

TEST_F(Home, FavouritesStartABooking) {
    answerBanner(Json::array());
    http->on(api::projectkk_findById).json({{"message", "0"}});
    http->on(api::technician_findById).json({{"message", "0"}});
    openShell();
    // The id travels in a static member, which has to be set before the event that begins the
    // booking.
    ClientMainView::collectProId = "5";
    auto main = Cmain::myMain.lock();
    orvessa::pushBackEvent(Globe::COL_PRO_START);
    EXPECT_TRUE(main->draft()->fromFavourites);
    EXPECT_EQ(main->draft()->mode, BookingDraft::Mode::byProject);
    EXPECT_TRUE(main->nav->top<ClientProjectDetView>());
    // Sent while the project page is still open: the second booking gets its own mode and its page
    // ends up on top.
    orvessa::pushBackEvent(Globe::COL_SER_START);
    EXPECT_TRUE(main->draft()->fromFavourites);
    EXPECT_EQ(main->draft()->mode, BookingDraft::Mode::byTechnician);
    EXPECT_TRUE(main->nav->top<ClientServiceDetView>());
    // The detail pages opened for the favourites ask the server; let their answers come.
    settle();
}

} // namespace

TEST_F(Home, AnUnreachableServerIsToldAndTriedAgainWhenThePersonComesBackOrTaps) {
    http->on(api::city_findAll).fail();
    http->on(api::picture_findByType).fail();
    openShell();
    EXPECT_EQ(toast(), Cmain::UNREACHABLE_TEXT) << "a word to the person";
    EXPECT_EQ(h().text("cityTxt"), Cmain::NO_CITY_TEXT) << "no city without the list";
    EXPECT_EQ(Globe::CUR_CITY_ID, "");
    EXPECT_FALSE(http->last("geoconv")) << "nothing is located without the cities";
    advance(1100); // the notice hides by itself

    // The server is back: a tap on the home page tries again, the city list and the banner.
    answerCities(cities({{"12", "上海"}}));
    threeBanners();
    // Forgets the failed attempts, so the checks below only see what the tap itself sent.
    http->clearRequests();
    h().tap("bookTxt");
    settle();
    EXPECT_TRUE(http->last(api::city_findAll));
    EXPECT_TRUE(http->last(api::picture_findByType));
    EXPECT_EQ(Globe::CUR_CITY_ID, "12");
    EXPECT_EQ(h().text("cityTxt"), "上海");
    EXPECT_EQ(home()->loadedCount(), 3);
    // No request may go out with an empty cityId, which could happen if the retry asked for city
    // data before the list had given a city.
    for (const auto& r : http->requests())
        if (auto city = r.var("cityId")) { EXPECT_FALSE(city->empty()) << r.operation; }

    // Answered once, a later tap asks nothing again.
    http->clearRequests();
    h().tap("bookTxt");
    settle();
    EXPECT_FALSE(http->last(api::city_findAll));
}

TEST_F(Home, ComingBackToTheAppAfterAFailureTriesAgain) {
    http->on(api::city_findAll).fail();
    openShell();
    advance(1100); // the notice hides by itself
    answerCities(cities({{"12", "上海"}}));
    // Here nobody taps: hiding the app and showing it again is what starts the second attempt.
    AllPages::myCView.changeVisible(false);
    passTransition();
    AllPages::myCView.changeVisible(true);
    passTransition();
    EXPECT_EQ(Globe::CUR_CITY_ID, "12");
}

TEST_F(Home, BackWithTheCityPickerOpenClosesIt) {
    answerBanner(Json::array());
    openShell();
    h().tap("cityBtn");
    ASSERT_TRUE(orvessa::mySelList->visible);
    // The back key goes to the open picker first, so the page beneath it stays.
    back();
    EXPECT_FALSE(orvessa::mySelList->visible);
    EXPECT_TRUE(h().visible("ClientMainView"));
    // Closing with the back key must leave the page able to listen again, or this second choice
    // would have no effect.
    h().tap("cityBtn");
    h().tap("row0");
    EXPECT_EQ(Globe::CUR_CITY, "北京") << "the picker answers the page again";
}
