// The customer's order list: five tabs by state, their loads and rows, taps while logged out,
// the detail a row opens, the login and logout of the shell, and dragging.
#include <gtest/gtest.h>

#include "../ClientFixture.h"
#include "app/AllPages.h"
#include "app/client/ClientOrder.h"
#include "app/client/order/ClientOrderDetView.h"
#include "app/client/order/ClientOrderView.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/TabbedList.h"
#include "display/TextField.h"

using namespace app;

namespace {

const char* const kOp = api::orderform_pageQueryByCustomerAndState;

class OrderList : public apptest::ClientFixture {
public:
    // What the tables' steps use.
    using AppFixture::h;

    void login() { Globe::USER_OBJ = {{"id", "c1"}, {"phoneNum", "13800001111"}}; }
    /// The shell on the orders tab, logged in, nothing loaded yet.
    void open() {
        answerCities(cities({{"12", "上海"}}));
        openShell();
        login();
        shell()->selectTab(2);
        passTransition();
    }
    std::shared_ptr<ClientOrder> tab() const { return Cmain::myOrder.lock(); }
    std::shared_ptr<ClientOrderView> list() const { return tab()->list(); }
    display::Sprite& info(int n) const { return *list()->tabs().info(n); }
    double maskTop() const { return list()->tabs().scroll().maskTop(); }
    /// Where the tab marker stands, and tab control n.
    double markerX() const { return list()->find("myPage.titleBarMask")->x; }
    double barX(int n) const { return list()->find("myPage.bar" + std::to_string(n))->x; }
    /// A text of row `row` of tab `n`.
    std::string field(int n, int row, const char* name) const {
        return info(n).child<display::TextField>("order" + std::to_string(row) + "." + name)->text();
    }

    static Json order(const std::string& id) {
        return {{"id", id},
                {"name", "王芳"},
                {"projects", Json::array({{{"name", "中式推拿"}}})},
                {"time", "2026-03-09T10:30:00"}};
    }
    static Json orders(std::initializer_list<const char*> ids) {
        Json rows = Json::array();
        for (const char* id : ids) rows.push_back(order(id));
        return rows;
    }
    static Json page(const Json& rows) { return {{"message", "1"}, {"pagination", {{"rows", rows}}}}; }
    /// Scripts the answer for one state code.
    support::ScriptedHttp::Script& on(const std::string& state) {
        return http->on(kOp, [state](const auto& r) { return r.var("state") == state; });
    }
    void answer(const std::string& state, std::initializer_list<const char*> ids) { on(state).json(page(orders(ids))); }
    /// Each tab's code answered with orders named after it ("-3a", "0a", ...).
    void answerEveryState() {
        for (const char* s : {"-3", "-1", "0", "2", "1", "-2"})
            answer(s, {(std::string(s) + "a").c_str(), (std::string(s) + "b").c_str()});
    }
    void tapTab(int n) {
        h().tap("bar" + std::to_string(n));
        settle();
    }
    /// A tap while a load runs: the loading cover would take it, but the list must not rely on
    /// the cover to keep its tabs apart.
    void tapPastTheCover(int n) {
        orvessa::myLoading->visible = false;
        tapTab(n);
    }
    /// The order ids of a tab's rows, top to bottom.
    std::vector<std::string> ids(int n) const {
        std::vector<std::string> out;
        auto& c = info(n);
        for (int i = 0; i < c.numChildren(); ++i) out.push_back(field(n, i, "idTxt"));
        return out;
    }
    /// The state codes asked for since `from`, in order; cancelled requests are marked "x".
    std::vector<std::string> asked(size_t from = 0) const {
        std::vector<std::string> out;
        auto all = http->requestsFor(kOp);
        for (size_t i = from; i < all.size(); ++i) out.push_back(*all[i].var("state") + (all[i].cancelled ? "x" : ""));
        return out;
    }
    size_t sent() const { return http->requestsFor(kOp).size(); }
    using Ids = std::vector<std::string>;
};

TEST_F(OrderList, EachTabAsksItsStatesAndShowsItsRows) {
    open();
    EXPECT_EQ(h().text("ClientOrderView.myPage.titleBar.titleTxt"), "我的订单");
    EXPECT_FALSE(h().visible("ClientOrderView.myPage.titleBar.backBtn"));
    EXPECT_FALSE(h().visible("ClientOrderView.myPage.titleBar.addBtn"));
    EXPECT_EQ(sent(), 0u) << "the first load comes from the login or a tab";
    EXPECT_EQ(list()->tabs().scroll().maskHeight(), Globe::SCREEN_HEIGHT - Cmain::myBtns->height() - maskTop());

    answerEveryState();
    struct Case {
        int tab;
        std::vector<std::string> states;
        Ids rows;
    };
    const Case cases[] = {
        {2, {"-1"}, {"-1a", "-1b"}},
        {1, {"-3"}, {"-3a", "-3b"}},
        {3, {"0", "2"}, {"0a", "0b", "2a", "2b"}}, // "2" after "0"; one start: in the answers' order
        {4, {"1"}, {"1a", "1b"}},
        {5, {"-2"}, {"-2a", "-2b"}},
        {5, {"-2"}, {"-2a", "-2b"}}, // the tab shown reloads, replacing its rows
        {3, {"0", "2"}, {"0a", "0b", "2a", "2b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        const auto before = sent();
        tapTab(c.tab);
        EXPECT_EQ(asked(before), c.states);
        auto last = http->last(kOp);
        EXPECT_EQ(*last->var("cId"), "c1");
        EXPECT_EQ(*last->var("page"), "1");
        EXPECT_EQ(*last->var("rows"), "100");
        EXPECT_EQ(list()->curPage(), c.tab);
        EXPECT_EQ(ids(c.tab), c.rows);
        for (int n = 1; n <= ClientOrderView::TABS; ++n) EXPECT_EQ(info(n).visible, n == c.tab) << n;
        EXPECT_EQ(info(c.tab).y, maskTop());
        EXPECT_EQ(markerX(), barX(c.tab));
        // Rows stack downwards in the answer's order.
        for (int i = 1; i < info(c.tab).numChildren(); ++i)
            EXPECT_EQ(info(c.tab).childAt(i)->y, info(c.tab).childAt(i - 1)->y + info(c.tab).childAt(i - 1)->height());
    }
    EXPECT_EQ(ids(1), (Ids{"-3a", "-3b"})) << "a tab keeps its rows while another is shown";
}

TEST_F(OrderList, AnswersThatAreNotOrdersKeepTheRows) {
    struct Case {
        const char* what;
        int tab;
        std::function<void(OrderList&)> script; // over answers that have filled the tab once
        std::vector<std::string> states;
        Ids rows;
    };
    const Case cases[] = {
        {"refused",
         2,
         [](OrderList& f) {
             f.on("-1").json({{"message", "0"}});
         },
         {"-1"},
         {"old1", "old2"}},
        {"down", 4, [](OrderList& f) { f.on("1").fail(); }, {"1"}, {"old1", "old2"}},
        {"no orders", 5, [](OrderList& f) { f.on("-2").json(page(Json::array())); }, {"-2"}, {}},
        {"refused \"0\": no \"2\"",
         3,
         [](OrderList& f) {
             f.on("0").json({{"message", "0"}});
         },
         {"0"},
         {"old1", "old2", "old3"}},
        {"failing \"0\": no \"2\"", 3, [](OrderList& f) { f.on("0").fail(); }, {"0"}, {"old1", "old2", "old3"}},
        {"refused \"2\"",
         3,
         [](OrderList& f) {
             f.answer("0", {"new1"});
             f.on("2").json({{"message", "0"}});
         },
         {"0", "2"},
         {"new1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeStage();
        open();
        for (const char* s : {"-3", "-1", "1", "-2"}) answer(s, {"old1", "old2"});
        answer("0", {"old1", "old2"});
        answer("2", {"old3"});
        tapTab(c.tab);
        c.script(*this);
        const auto before = sent();
        tapTab(c.tab);
        EXPECT_EQ(asked(before), c.states);
        EXPECT_EQ(ids(c.tab), c.rows);
        EXPECT_EQ(toast(), "") << "nothing is said";
        stage->removeChildren();
        root.reset();
    }
}

TEST_F(OrderList, RowsShowTheOrder) {
    open();
    on("-3").json(page(Json::array({
        {{"id", 10}, {"name", "李雷"}, {"projects", Json::array()}, {"time", "2026-03-10T09:00:00"}},
        order("9"),
        {{"id", "11"}, {"name", "韩梅"}, {"projects", Json::array({{{"name", "足疗"}}, {{"name", "刮痧"}}})}},
        {{"id", "12"}, {"name", nullptr}, {"projects", nullptr}, {"time", nullptr}},
    })));
    tapTab(1);
    struct Row {
        const char *name, *project, *date, *id;
    };
    const Row rows[] = {
        {"李雷", "", "2026-03-10 09:00", "10"},        // no projects: no project text
        {"王芳", "中式推拿", "2026-03-09 10:30", "9"}, // the time too: one day's orders told apart
        {"韩梅", "足疗", "", "11"},                    // the first project; no time: no date
        {"", "", "", "12"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        const int r = static_cast<int>(i);
        EXPECT_EQ(field(1, r, "nameTxt"), rows[i].name);
        EXPECT_EQ(field(1, r, "projectTxt"), rows[i].project);
        EXPECT_EQ(field(1, r, "dateTxt"), rows[i].date);
        EXPECT_EQ(field(1, r, "idTxt"), rows[i].id);
        EXPECT_FALSE(h().visible("info1.order" + std::to_string(i) + ".idTxt")) << "the id is kept out of sight";
    }
}

TEST_F(OrderList, RowOpensTheDetailOfItsOrderAndTab) {
    open();
    answerEveryState();
    tapTab(4);
    // The detail reads its order as it opens.
    http->on(api::orderform_findById).silence();
    h().tap("info4.order1");
    h().tap("info4.order1"); // while the list slides away
    passTransition();
    auto detail = tab()->nav->find<ClientOrderDetView>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->orderId(), "1b");
    EXPECT_EQ(detail->tab(), "4");
    int details = 0;
    for (int i = 0; i < tab()->numChildren(); ++i)
        details += std::dynamic_pointer_cast<ClientOrderDetView>(tab()->childAt(i)) != nullptr;
    EXPECT_EQ(details, 1) << "a second tap opens no second detail";
    EXPECT_FALSE(list()->visible);
    EXPECT_EQ(list()->x, -640) << "the list slid out to the left";
    EXPECT_EQ(list()->curPage(), 4);
}

TEST_F(OrderList, WhileLoggedOutEveryTapOpensTheLogin) {
    open();
    answerEveryState();
    tapTab(2);
    Globe::USER_OBJ = Json();
    const auto before = sent();
    for (const char* target : {"bar4", "info2.order0"}) {
        SCOPED_TRACE(target);
        h().tap(target);
        settle();
        ASSERT_TRUE(AllPages::myLogin);
        passTransition();
        EXPECT_EQ(list()->curPage(), 2);
        EXPECT_EQ(markerX(), barX(2));
        EXPECT_FALSE(tab()->nav->find<ClientOrderDetView>());
        AllPages::myLogin.lock()->removeSelf();
        shell()->changeVisible(true);
        passTransition();
    }
    EXPECT_EQ(sent(), before);
    EXPECT_EQ(ids(2), (Ids{"-1a", "-1b"}));
}

TEST_F(OrderList, EachLoadLandsInTheTabThatAskedAndOnlyOnce) {
    open();
    answerEveryState();

    // Tab 1's answer arrives after the person moved on to tab 2.
    on("-3").json(page(orders({"late"}))).hold();
    tapTab(1);
    tapPastTheCover(2);
    http->release(kOp);
    settle();
    EXPECT_EQ(ids(2), (Ids{"-1a", "-1b"}));
    EXPECT_EQ(ids(1), (Ids{"late"}));
    EXPECT_FALSE(info(1).visible);
    EXPECT_EQ(list()->curPage(), 2);

    // A double tap, and a reload while a load of the tab runs: the newer load wins alone.
    struct Case {
        const char* what;
        int tab;
        const char* held;
        std::function<void(OrderList&)> again;
        std::vector<std::string> states;
        Ids rows;
    };
    const Case cases[] = {
        {"double tap", 2, "-1", [](OrderList& f) { f.tapPastTheCover(2); }, {"-1x", "-1"}, {"-1a", "-1b"}},
        {"reload",
         3,
         "0",
         [](OrderList&) { orvessa::pushBackEvent(Globe::ORDER_REFRESH); },
         {"0x", "0", "2"},
         {"0a", "0b", "2a", "2b"}},
        {"tap while \"2\" runs",
         3,
         "2",
         [](OrderList& f) { f.tapPastTheCover(3); },
         {"0", "2x", "0", "2"},
         {"0a", "0b", "2a", "2b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answerEveryState();
        on(c.held)
            .json(page(orders({(std::string(c.held) + "a").c_str(), (std::string(c.held) + "b").c_str()})))
            .hold();
        const auto before = sent();
        tapTab(c.tab);
        c.again(*this);
        settle();
        answerEveryState(); // the held script stays for the requests already waiting
        http->release(kOp);
        settle();
        http->release(kOp);
        settle();
        EXPECT_EQ(asked(before), c.states);
        EXPECT_EQ(ids(c.tab), c.rows);
    }
    EXPECT_EQ(AllPages::loadingCount(), 0);
}

// Every tab lists its orders by start, the latest first and those without a start last; tab 3
// merges its two states as they come, each order once, and a load that another tab's
// interrupted still lands whole in its own tab.
TEST_F(OrderList, TabsListByStartAndTab3MergesItsStatesOnce) {
    open();
    auto at = [](const char* id, Json time) {
        Json o = order(id);
        o["time"] = std::move(time);
        return o;
    };
    on("-3").json(page(orders({"u1"})));
    on("-1").json(page(Json::array({at("a", "2026-03-09T10:30:00"), at("b", "2026-03-10T09:00:00"), at("c", nullptr),
                                    at("d", "2026-03-09T18:00:00")})));
    tapTab(2);
    EXPECT_EQ(ids(2), (Ids{"b", "d", "a", "c"}));
    EXPECT_EQ(field(2, 0, "dateTxt"), "2026-03-10 09:00");

    // The order "moved" went from under way to finished between the two answers.
    on("0").json(page(Json::array({at("w1", "2026-03-09T10:00:00"), at("moved", "2026-03-09T12:00:00")})));
    on("2").json(page(Json::array({at("moved", "2026-03-09T12:00:00"), at("f1", "2026-03-11T10:00:00")}))).hold();
    tapTab(3);
    EXPECT_EQ(ids(3), (Ids{"moved", "w1"})) << "the first state shows while the second is asked";
    tapPastTheCover(1);
    http->release(kOp);
    settle();
    EXPECT_EQ(ids(3), (Ids{"f1", "moved", "w1"}));
    EXPECT_EQ(ids(1), (Ids{"u1"})) << "tab 3's answer stays out of the tab shown";
    EXPECT_EQ(list()->curPage(), 1);

    // Asked again, the merge starts afresh: nothing of the earlier load stays.
    on("0").json(page(Json::array({at("w2", "2026-03-12T10:00:00")})));
    on("2").json(page(Json::array({at("f1", "2026-03-11T10:00:00")})));
    tapTab(3);
    EXPECT_EQ(ids(3), (Ids{"w2", "f1"}));
}

TEST_F(OrderList, LoginReloadsTheCurrentTabAndLogoutEmptiesEvery) {
    open();
    answerEveryState();
    tapTab(2);
    tapTab(1);
    tapTab(4);
    on("1").json(page(orders({"late"}))).hold();
    tapTab(4); // still under way at the logout

    shell()->logoutFn();
    Globe::USER_OBJ = Json();
    http->release(kOp);
    settle();
    for (int n = 1; n <= ClientOrderView::TABS; ++n) EXPECT_EQ(info(n).numChildren(), 0) << n;
    EXPECT_EQ(list()->curPage(), 4) << "the tab stays";
    EXPECT_EQ(markerX(), barX(4));

    answerEveryState();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        login();
        const auto before = sent();
        shell()->loginFn();
        settle();
        EXPECT_EQ(asked(before), (std::vector<std::string>{"1"})) << "only the current tab reloads";
        EXPECT_EQ(ids(4), (Ids{"1a", "1b"}));
        for (int n : {1, 2, 3, 5}) EXPECT_EQ(info(n).numChildren(), 0) << n;
    }
}

TEST_F(OrderList, OnlyTheCurrentTabDragsAndRowsThatFitStay) {
    open();
    answer("-3", {"a", "b"});
    Json many = Json::array();
    for (int i = 0; i < 20; ++i) many.push_back(order("m" + std::to_string(i)));
    on("-1").json(page(many));
    on("1").json(page(many));
    tapTab(1);

    auto centre = centreOf(h().find("info1.order0"));
    drag(centre, 0, 300, 8);
    EXPECT_EQ(info(1).y, maskTop()) << "rows that fit do not move";
    EXPECT_FALSE(tab()->nav->find<ClientOrderDetView>()) << "a drag is no tap";

    tapTab(4);
    tapTab(2);
    auto& tabs = list()->tabs();
    EXPECT_DOUBLE_EQ(tabs.barLength(2), maskTop() + tabs.scroll().maskHeight() - info(2).height());
    EXPECT_DOUBLE_EQ(tabs.barLength(4), tabs.barLength(2));
    centre = centreOf(h().find("info2.order1"));
    drag(centre, 0, -400, 8);
    EXPECT_DOUBLE_EQ(info(2).y, maskTop() - 400);
    EXPECT_EQ(info(4).y, maskTop()) << "a hidden tab does not move";
    advance(300);
    EXPECT_DOUBLE_EQ(info(2).y, maskTop() - 400) << "within the bounds it stays";
    drag(centre, 0, -5000, 8);
    advance(300);
    EXPECT_DOUBLE_EQ(info(2).y, tabs.barLength(2)) << "the last row meets the window's bottom";
    tapTab(2);
    EXPECT_EQ(info(2).y, maskTop()) << "a tab shown again starts at the top";
}

} // namespace

TEST_F(OrderList, ATabWithoutOrdersSaysSo) {
    open();
    struct Case {
        int tab;
        const char* said;
    };
    on("-3").json(page(Json::array({order("9")})));
    on("-1").json(page(Json::array()));
    on("0").json(page(Json::array()));
    on("2").json(page(Json::array({order("12")})));
    on("1").json(page(Json::array()));
    const Case cases[] = {
        {1, ""},
        {2, ClientOrderView::NO_ORDERS_TEXT},
        {3, ""}, // its second state brings a row
        {4, ClientOrderView::NO_ORDERS_TEXT},
        {1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        tapTab(c.tab);
        settle();
        const std::string shown =
            h().exists("ClientOrderView.myPage.emptyTxt") && h().visible("ClientOrderView.myPage.emptyTxt")
                ? h().text("ClientOrderView.myPage.emptyTxt")
                : "";
        EXPECT_EQ(shown, c.said);
    }
}

TEST_F(OrderList, AFailedReadOfAnEmptyTabSaysSoAndATapOnTheNoticeTriesAgain) {
    open();
    auto said = [this] {
        return h().exists("ClientOrderView.myPage.emptyTxt") && h().visible("ClientOrderView.myPage.emptyTxt")
                   ? h().text("ClientOrderView.myPage.emptyTxt")
                   : std::string();
    };
    on("-1").fail();
    tapTab(2);
    settle();
    EXPECT_EQ(said(), RowList<rec::Order>::RETRY_TEXT);
    on("-1").json(page(Json::array({order("9")})));
    tap(h().find("ClientOrderView.myPage.emptyTxt"));
    settle();
    EXPECT_EQ(said(), "");
    EXPECT_EQ(ids(2), std::vector<std::string>{"9"});
}
