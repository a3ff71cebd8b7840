/*
 * Drives the customer shell through its four tabs and checks the visible tab, the marked button,
 * the current city and the pages that open on top. A test scripts the server's answers first,
 * because opening the shell already asks for the cities, then taps controls or pushes events and
 * moves the clock by hand around the 500 ms fade. The checks reach the live pages through the
 * handles on Cmain and read the city and customer from Globe. The app writes those globals and the
 * tests set them too, so each value must be in place before the step that reads it.
 */
#include <gtest/gtest.h>

#include "ClientFixture.h"
#include "app/AllPages.h"
#include "app/client/ClientAccount.h"
#include "app/client/ClientOrder.h"
#include "app/client/ClientSetting.h"
#include "app/client/ClientTabTitleView.h"
#include "display/Clip.h"
#include "display/TextField.h"

using namespace app;

namespace {

// Reads the shell's state back as short values: a string of four digits for the tabs, and a number
// or a position for the tab bar.
class Shell : public apptest::ClientFixture {
protected:
    // The order here must follow the tab numbers, since shown() turns each position into a digit
    // and the tests compare it with banner1 to banner4.
    std::vector<MySpritePtr> tabs() const {
        return {Cmain::myMain.lock(), Cmain::myOrder.lock(), Cmain::myAccount.lock(), Cmain::mySetting.lock()};
    }
    /// Which tabs a person sees: visible and fully faded in.
    std::string shown() const {
        // Home alone gives "1000" and the account tab alone "0010". A tab in the middle of its
        // fade counts as 0, so a check made too early fails even though the right tab has been
        // chosen.
        std::string s;
        for (auto& t : tabs()) s += t->visible && t->alpha == 1 ? '1' : '0';
        return s;
    }
    // The clip's state equals the number of the current tab, counted from 1: 1 on home, 3 on the
    // account tab.
    int marked() const { return Cmain::myBtns->child<display::Clip>("btnMask2")->currentState(); }
    double highlightX() const { return Cmain::myBtns->child<display::DisplayObject>("btnMask")->x; }
    double controlX(int n) const {
        return Cmain::myBtns->child<display::DisplayObject>("banner" + std::to_string(n))->x;
    }
};

TEST_F(Shell, StartsOnHomeWithTheDefaultCityAndLocates) {
    // The expected default, id 12, stands second in this list, so a shell that simply took the
    // first city would fail here.
    answerCities(cities({{"11", "北京"}, {"12", "上海"}, {"13", "杭州"}}));
    openShell();
    ASSERT_TRUE(shell());
    EXPECT_EQ(shown(), "1000");
    EXPECT_EQ(Globe::CUR_CITY_ID, "12");
    EXPECT_EQ(Globe::CUR_CITY, "上海");
    EXPECT_EQ(Globe::CITY_ARR, (std::vector<std::string>{"北京", "上海", "杭州"}));
    EXPECT_EQ(Globe::CITY_ID_ARR, (std::vector<std::string>{"11", "12", "13"}));
    EXPECT_TRUE(http->last("geoconv")) << "the location service starts once the cities are in";
    EXPECT_EQ(Cmain::myBtns->y, Globe::SCREEN_HEIGHT);
    EXPECT_TRUE(h().visible("banner4"));
    EXPECT_EQ(marked(), 1);
    EXPECT_TRUE(orvessa::root()->myAll->myBack) << "the background is laid";
    back();
    EXPECT_TRUE(shell()->visible) << "back does nothing on the home page";
    EXPECT_EQ(shown(), "1000");
}

TEST_F(Shell, HiddenTabsStartWithoutAFade) {
    answerCities(cities({{"12", "上海"}}));
    // The shell is opened by hand with a single step of the clock, because openShell() would run
    // past the moment when a fading tab could still be seen.
    startApp();
    settle();
    advance(1);
    settle();
    ASSERT_TRUE(shell());
    auto t = tabs();
    for (size_t i = 1; i < 4; ++i) EXPECT_FALSE(t[i]->visible) << i;
    EXPECT_TRUE(t[0]->visible);
}

TEST_F(Shell, WithoutTheCityListNothingIsLocated) {
    struct Case {
        const char* what;
        std::function<void(support::ScriptedHttp&)> script;
    };
    const Case cases[] = {
        {"refused",
         [](auto& h) {
             h.on(api::city_findAll).json({{"message", "0"}});
         }},
        {"down", [](auto& h) { h.on(api::city_findAll).fail(); }},
    };
    // Both cases run in one test, so each builds a new stage and scripts its answer before the
    // shell opens and asks for the cities.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeStage();
        c.script(*http);
        openShell();
        EXPECT_TRUE(Globe::CITY_ARR.empty());
        EXPECT_EQ(Globe::CUR_CITY_ID, "");
        EXPECT_FALSE(http->last("geoconv"));
        // The old page tree is emptied and the root let go before the next round builds its own.
        stage->removeChildren();
        root.reset();
    }
}

TEST_F(Shell, LocatedCityBecomesTheCurrentCity) {
    struct Case {
        const char* located;
        const char* id;
        const char* city;
    };
    const Case cases[] = {
        {"上海市", "12", "上海"},
        {"杭州市", "13", "杭州"},
        {"广州市", "12", "上海"}, // no match: the default stays
        {"", "12", "上海"},
    };
    answerCities(cities({{"11", "北京"}, {"12", "上海"}, {"13", "杭州"}}));
    openShell();
    auto& cityTxt = h().get<display::TextField>("cityTxt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.located);
        // The default is put back before each case. Without this the row for 广州市, which matches
        // nothing, would still hold 杭州 and id 13 from the row before it.
        Globe::CUR_CITY_ID = "12";
        Globe::CUR_CITY = "上海";
        cityTxt.setText("上海");
        Cmain::matchCity({{"result", {{"addressComponent", {{"city", c.located}}}}}});
        EXPECT_EQ(Globe::CUR_CITY_ID, c.id);
        EXPECT_EQ(Globe::CUR_CITY, c.city);
        EXPECT_EQ(h().text("cityTxt"), c.city);
    }
    // Several names in the located text: the last in list order wins.
    Globe::CITY_ARR = {"上海", "海"};
    Globe::CITY_ID_ARR = {"12", "99"};
    // 上海市 contains both 上海 at index 0 and 海 at index 1, so the later match overwrites the first
    // and the id ends as 99.
    Cmain::matchCity({{"result", {{"addressComponent", {{"city", "上海市"}}}}}});
    EXPECT_EQ(Globe::CUR_CITY_ID, "99");
}

TEST_F(Shell, LocationAnswerChangesTheCityOnTheHomePage) {
    answerCities(cities({{"11", "北京"}, {"12", "上海"}}));
    http->on("geoconv").json({{"message", "W3siZXJyb3IiOjAsIngiOjExNi40MSwieSI6MzkuOTF9XQ=="}}); // x 116.41, y 39.91
    http->on("geocoder")
        .json({{"result", {{"formatted_address", "北京市东城区"}, {"addressComponent", {{"city", "北京市"}}}}}});
    startApp();
    // The answers come in a chain: the cities start the conversion, and its result is what the
    // geocoder is asked with. Several rounds of settling and advancing let each answer send the
    // next request.
    for (int i = 0; i < 10; ++i) {
        settle();
        advance(1);
    }
    // The geocoder takes y before x, the reverse of the order in which the conversion gives them.
    EXPECT_EQ(http->last("geocoder")->var("location"), "39.91,116.41");
    EXPECT_EQ(Globe::CUR_CITY_ID, "11");
    EXPECT_EQ(h().text("cityTxt"), "北京");
}

TEST_F(Shell, TabBarSwitchesTabs) {
    answerCities(cities({{"12", "上海"}}));
    openShell();
    struct Step {
        int tab;
        const char* shown;
    };
    // Tab 4 comes twice in a row to show that tapping the current tab changes nothing and starts
    // no new fade.
    const Step steps[] = {{3, "0010"}, {4, "0001"}, {4, "0001"}, {1, "1000"}, {3, "0010"}};
    int current = 1;
    for (const auto& s : steps) {
        h().tap("banner" + std::to_string(s.tab));
        advance(250);
        // Halfway through the 500 ms fade the new tab is not yet at full alpha. A repeated tab is
        // left out of this check because it stays fully shown.
        if (s.tab != current) { EXPECT_NE(shown(), s.shown) << "tabs fade in over half a second"; }
        current = s.tab;
        advance(250);
        EXPECT_EQ(shown(), s.shown) << "tab " << s.tab;
        EXPECT_EQ(marked(), s.tab);
        EXPECT_EQ(highlightX(), controlX(s.tab));
        EXPECT_EQ(shell()->currentTab(), s.tab);
    }
    // Not filtered for drags: a drag that ends on a control switches.
    auto c = centreOf(*Cmain::myBtns->find("banner4"));
    // The drag starts 30 to the left of the control's centre and travels 60, so it ends 30 to the
    // right of it.
    drag({c.x - 30, c.y}, 60, 0, 8);
    advance(500);
    EXPECT_EQ(shown(), "0001");
}

TEST_F(Shell, OrdersTabOpensTheLoginWhileLoggedOut) {
    answerCities(cities({{"12", "上海"}}));
    openShell();
    h().tap("banner2");
    advance(400);
    EXPECT_FALSE(AllPages::myLogin) << "only once the tab has faded in";
    advance(100);
    ASSERT_TRUE(AllPages::myLogin);
    passTransition();
    EXPECT_FALSE(shell()->visible) << "the login page hides the shell";

    // Logged in, the orders tab just shows.
    AllPages::myLogin.lock()->removeSelf();
    // The login page hid the shell when it opened, so the shell is shown again by hand before its
    // tab bar is tapped.
    shell()->changeVisible(true);
    passTransition();
    // Going home first makes the next tap on the orders tab a real switch, the step that opened
    // the login before.
    h().tap("banner1");
    advance(500);
    Globe::USER_OBJ = {{"id", "7"}};
    h().tap("banner2");
    passTransition();
    auto& pages = *AllPages::myAllSp;
    // The last child lies on top, so finding the shell there proves that no page was added over
    // it.
    EXPECT_EQ(pages.childAt(pages.numChildren() - 1), shell()) << "no new login page";
    EXPECT_EQ(shown(), "0100");
}

TEST_F(Shell, FavouritesBookingSwitchesToHomeAndBack) {
    answerCities(cities({{"12", "上海"}}));
    openShell();
    h().tap("banner3");
    advance(500);
    auto draft = Cmain::myMain.lock()->startDraft(BookingDraft::Mode::byProject, true);
    orvessa::pushBackEvent(Globe::COL_START);
    // Checked before the clock moves: the old tab goes without a fade, while the new one still
    // needs its 500 ms.
    EXPECT_FALSE(Cmain::myAccount.lock()->visible) << "the account tab disappears at once";
    EXPECT_EQ(marked(), 1);
    EXPECT_EQ(highlightX(), controlX(1));
    advance(500);
    EXPECT_EQ(shown(), "1000");

    orvessa::pushBackEvent(Globe::COL_END);
    EXPECT_FALSE(draft->fromFavourites);
    EXPECT_FALSE(Cmain::myMain.lock()->visible) << "the home tab disappears at once";
    EXPECT_EQ(marked(), 3);
    advance(500);
    EXPECT_EQ(shown(), "0010");
}

TEST_F(Shell, TheTabBarShowsAsTheTopPageOfTheCurrentTabAsks) {
    answerCities(cities({{"12", "上海"}}));
    openShell();
    auto barless = std::make_shared<ClientTabTitleView>("无标签栏");
    barless->tabBar = false;
    Cmain::myMain.lock()->nav->push(barless);
    advance(500);
    EXPECT_FALSE(Cmain::myBtns->visible);
    // No time passes between selectTab and the checks, so the bar has to follow the tab's top page
    // at once and not at the end of the fade.
    shell()->selectTab(2);
    EXPECT_TRUE(Cmain::myBtns->visible) << "the order list asks for the bar";
    shell()->selectTab(1);
    EXPECT_FALSE(Cmain::myBtns->visible) << "back on the tab whose top page hides it";
}

TEST_F(Shell, TabFirstPagesShowTheirTitleWithoutBack) {
    answerCities(cities({{"12", "上海"}}));
    openShell();
    const std::pair<int, const char*> titles[] = {{2, "我的订单"}, {3, "账户"}, {4, "设置"}};
    // A customer must be set before the loop, or the orders tab would open the login page once it
    // has faded in.
    Globe::USER_OBJ = {{"id", "7"}};
    for (auto& [tab, title] : titles) {
        h().tap("banner" + std::to_string(tab));
        advance(500);
        EXPECT_EQ(h().text("titleTxt"), title);
        EXPECT_FALSE(h().visible("backBtn"));
    }
}

} // namespace
