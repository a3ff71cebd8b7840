/*
 * Checks the app's common frame through small test pages and the shared layers: scaling, the
 * loading cover, the back key, transitions, root events, toasts, the dialog, the picker and page
 * timers. Tests start the app, put pages on with open() and move a controlled clock with advance()
 * or passTransition(), so moments are exact and the order of the calls is part of what is tested.
 * Counters in the pages and in the tests record which callbacks ran.
 */
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/AttTwoBtnView.h"
#include "app/kit/MySprite.h"
#include "app/kit/SelListView.h"
#include "artwork/Artwork.h"
#include "display/TextField.h"

using namespace app;

namespace {

/// A page that does what ordinary pages do: back closes it and shows the page beneath.
class TestPage : public MySprite {
public:
    explicit TestPage(std::string n) { name = std::move(n); }
    PageRef<MySprite> beneath;
    int backs = 0;
    int shows = 0;
    void init() override { addChild(artwork::make("BackGround")); }
    // The page beneath is shown before this one leaves, so both happen within a single key press.
    // That is the case in which one press could wrongly close two pages.
    void backClick() override {
        ++backs;
        beneath.changeVisible(true);
        clearFn();
    }
    void showPage() override { ++shows; }
    // Takes the page off its container once its leaving transition is over; the tests that expect
    // a null parent rely on this.
    void clearFnOver() override { removeSelf(); }
};

class Spine : public apptest::AppFixture {
protected:
    // The flag is set before the page is added. The page comes back at the start of its entrance,
    // so a test that needs it at rest must let the transition pass.
    std::shared_ptr<TestPage> open(const std::string& n, bool clientBol = true) {
        auto p = std::make_shared<TestPage>(n);
        p->clientBol = clientBol;
        AllPages::addPage(p);
        return p;
    }
};

} // namespace

TEST_F(Spine, ScalesTheDesignToTheScreenWidth) {
    makeStage(1080, 1920);
    startApp();
    // The design is 640 wide, so 1080 / 640 = 1.6875. The height in design units is 1920 / 1.6875
    // = 1137.78, cut to 1137.
    EXPECT_DOUBLE_EQ(Globe::SCALE_NUM, 1.6875);
    EXPECT_EQ(Globe::SCREEN_HEIGHT, 1137u);
    EXPECT_DOUBLE_EQ(root->scaleX, 1.6875);
    // Layers in their order, bottom to top.
    ASSERT_EQ(root->numChildren(), 6);
    EXPECT_EQ(root->childAt(0), root->myAll);
    EXPECT_EQ(root->childAt(1), orvessa::mySelList);
    EXPECT_EQ(root->childAt(2), orvessa::myTop);
    EXPECT_EQ(root->childAt(3), orvessa::myAtt);
    EXPECT_EQ(root->childAt(4), orvessa::myTwoBtnAtt);
    EXPECT_EQ(root->childAt(5), orvessa::myLoading);
    // An offset shifts the whole root; calling without one puts it back to 0.
    orvessa::changeY(-300);
    EXPECT_EQ(root->y, -300);
    orvessa::changeY();
    EXPECT_EQ(root->y, 0);
}

// The cover stays up while the count is above zero. If an extra end took the count to -1, the next
// start would only bring it to 0 and the cover would stay hidden during a real request.
TEST_F(Spine, LoadingCounterNeverGoesBelowZero) {
    startApp();
    auto& cover = *orvessa::myLoading;
    struct Step {
        bool show;
        int count;
        bool visible;
    };
    // Two overlapping counted requests, then an extra end (an uncounted request) absorbed.
    const Step steps[] = {{true, 1, true},   {true, 2, true}, {false, 1, true}, {false, 0, false},
                          {false, 0, false}, {true, 1, true}, {false, 0, false}};
    for (const auto& s : steps) {
        s.show ? AllPages::showUrlLoading() : AllPages::hideUrlLoading();
        EXPECT_EQ(AllPages::loadingCount(), s.count);
        EXPECT_EQ(cover.visible, s.visible);
    }
}

TEST_F(Spine, OneBackPressClosesOnePage) {
    startApp();
    auto shell = open("shell");
    // The shell must exist for customer pages to answer the key, but must not take the press
    // itself.
    shell->backable = false;
    AllPages::myCView = std::static_pointer_cast<MySprite>(shell);
    auto a = open("a");
    passTransition();
    a->changeVisible(false);
    auto b = open("b");
    b->beneath = a;
    passTransition();
    EXPECT_FALSE(a->visible);

    back();
    EXPECT_EQ(b->backs, 1);
    EXPECT_EQ(a->backs, 0) << "the page shown by this press must not close on it";
    // A second press within 100 ms of the show does not reach the page just shown.
    advance(50);
    back();
    EXPECT_EQ(a->backs, 0);
    // The leaving page never answers again, though it is still sliding out.
    EXPECT_TRUE(b->visible);
    EXPECT_EQ(b->backs, 1);
    // 50 + 60 = 110 ms since the page was shown, which is past the 100 ms pause, so this press
    // counts.
    advance(60);
    back();
    EXPECT_EQ(a->backs, 1);
    passTransition();
    EXPECT_EQ(b->parent(), nullptr) << "the closed page is taken off its container";
}

TEST_F(Spine, CustomerPagesIgnoreBackWhileTheShellIsHidden) {
    startApp();
    auto shell = open("shell");
    shell->backable = false;
    AllPages::myCView = std::static_pointer_cast<MySprite>(shell);
    auto customer = open("customer");
    passTransition();
    // Set directly rather than through changeVisible(), so the shell is hidden at once with no
    // transition running.
    shell->visible = false;
    auto login = open("login", /*clientBol=*/false);
    passTransition();
    back();
    EXPECT_EQ(customer->backs, 0);
    // A page opened with clientBol false does not depend on the shell, so it still answers.
    EXPECT_EQ(login->backs, 1);
    // Without any shell at all, customer pages ignore the key too.
    AllPages::myCView = PageRef<MySprite>();
    back();
    EXPECT_EQ(customer->backs, 0);
}

TEST_F(Spine, TransitionsFollowTheirKinds) {
    startApp();
    auto p = open("p");
    EXPECT_EQ(p->x, 640);
    advance(250);
    EXPECT_NEAR(p->x, 640 * (1 - display::Ease::cubicOut(0.5)), 1.0); // 80
    advance(250);
    EXPECT_EQ(p->x, 0);

    p->changeVisible(false); // slide
    advance(500);
    EXPECT_EQ(p->x, -640);
    EXPECT_FALSE(p->visible);
    p->changeVisible(true);
    EXPECT_TRUE(p->visible);
    advance(500);
    EXPECT_EQ(p->x, 0);
    // Opening a page does not call showPage(); the count of 1 comes from showing it again after it
    // was hidden.
    EXPECT_EQ(p->shows, 1);

    p->changeNum = 1; // fade
    p->changeVisible(false);
    advance(250);
    // Halfway through the 500 ms, cubicOut(0.5) is 0.875, which leaves an alpha of 0.125. The fade
    // leaves x alone.
    EXPECT_NEAR(p->alpha, 1 - display::Ease::cubicOut(0.5), 0.01);
    EXPECT_EQ(p->x, 0);
    advance(250);
    EXPECT_FALSE(p->visible);
    p->changeVisible(true);
    advance(500);
    EXPECT_EQ(p->alpha, 1);
    EXPECT_EQ(p->x, 0);

    // Leaving by kind: 0 fades in place, 1 slides out to the right, 2 to the left. The local
    // pointer keeps the page alive so that its end state can be read after it is off the
    // container.
    for (auto [out, endX, endAlpha] : {std::tuple{0u, 0.0, 0.0}, {1u, 640.0, 1.0}, {2u, -640.0, 1.0}}) {
        auto q = open("q");
        advance(500);
        q->outNum = out;
        q->clearFn();
        // The page counts as left from the call on, not from the end of its transition.
        EXPECT_TRUE(q->hasLeft());
        advance(500);
        EXPECT_EQ(q->x, endX) << out;
        EXPECT_EQ(q->alpha, endAlpha) << out;
        EXPECT_EQ(q->parent(), nullptr) << out;
    }
}

TEST_F(Spine, RootEventsReachLivePagesInOrderOnly) {
    startApp();
    std::vector<std::string> heard;
    auto a = open("a");
    auto b = open("b");
    a->listenRoot("ping", [&](display::Event&) {
        heard.push_back("a");
        b->clearFn(); // left during the raise: not called
        a->listenRoot("ping", [&](display::Event&) { heard.push_back("late"); });
    });
    b->listenRoot("ping", [&](display::Event&) { heard.push_back("b"); });
    // Three rules meet in one raise: the first handler runs, the page it closes is skipped though
    // it was listening when the raise began, and the handler it adds waits for a later raise.
    // Hence the single "a".
    orvessa::pushBackEvent("ping");
    EXPECT_EQ(heard, std::vector<std::string>{"a"});
    heard.clear();
    // Leaving drops both of this page's handlers, the first and the one added during the raise.
    a->clearFn();
    orvessa::pushBackEvent("ping");
    EXPECT_TRUE(heard.empty()) << "a leaving page hears no root event";
}

TEST_F(Spine, StaleFieldsShowNothing) {
    startApp();
    auto p = open("p");
    PageRef<MySprite> field = std::static_pointer_cast<MySprite>(p);
    EXPECT_TRUE(field);
    // The local pointer still holds the page, so the field turns false because the page has left,
    // not because it was destroyed.
    p->clearFn();
    EXPECT_FALSE(field) << "a page that has left is forgotten at once";
    field.changeVisible(true); // does nothing
    passTransition();
    p.reset();
    EXPECT_FALSE(field);
}

TEST_F(Spine, ToastRules) {
    startApp();
    auto& att = *orvessa::myAtt;
    att.showAtt("\r一");
    att.showAtt("\r二"); // dropped, not queued
    EXPECT_EQ(toast(), "\r一");
    // A toast stays for 1000 ms: still there at 999, gone one millisecond later.
    advance(999);
    EXPECT_EQ(toast(), "\r一");
    advance(1);
    EXPECT_EQ(toast(), "");
    advance(5000);
    EXPECT_EQ(toast(), "") << "the dropped text never shows";

    att.showAtt("\r三");
    advance(400);
    tap(*att.myPage->find("bg"));
    EXPECT_EQ(toast(), "");
    att.showAtt("\r四");
    // The tap came at 400 ms, so the first timer would have ended 600 ms into this toast. Still
    // showing at 700 proves that closing cancels the old timer; 300 more complete its own 1000.
    advance(700); // the first toast's timer would have fired here
    EXPECT_EQ(toast(), "\r四");
    advance(300);
    EXPECT_EQ(toast(), "");

    // With false as the second argument no timer runs, and the toast waits for a tap.
    att.showAtt("\r留", false);
    advance(10000);
    EXPECT_EQ(toast(), "\r留");
    tap(*att.myPage->find("bg"));
    EXPECT_EQ(toast(), "");
}

TEST_F(Spine, DialogAnswersThroughRootEvents) {
    startApp();
    auto& dlg = *orvessa::myTwoBtnAtt;
    std::vector<std::string> answers;
    root->addListener(Globe::TWO_ATT_COM, [&](display::Event&) { answers.push_back("com"); });
    root->addListener(Globe::TWO_ATT_CAN, [&](display::Event&) { answers.push_back("can"); });
    dlg.showAtt("确定拨打客服电话？", "取消", "拨打");
    EXPECT_EQ(dlg.myPage->child<display::TextField>("titleTxt")->text(), "确定拨打客服电话？");
    EXPECT_EQ(dlg.myPage->child<display::TextField>("comTxt")->text(), "拨打");
    // Confirming only raises its event, while cancelling raises its event and also hides the
    // dialog.
    tap(*dlg.myPage->find("comBtn"));
    EXPECT_TRUE(dlg.visible) << "confirm leaves the dialog to the page that asked";
    tap(*dlg.myPage->find("canBtn"));
    EXPECT_FALSE(dlg.visible);
    EXPECT_EQ(answers, (std::vector<std::string>{"com", "can"}));
}

TEST_F(Spine, TapFilterCountsMoves) {
    startApp();
    auto& dlg = *orvessa::myTwoBtnAtt;
    int cancels = 0;
    root->addListener(Globe::TWO_ATT_CAN, [&](display::Event&) { ++cancels; });
    // The finger travels one unit in total, so it is the number of moves that decides: up to two
    // still make a tap, three make a drag.
    for (auto [moves, taken] : {std::pair{0, true}, {2, true}, {3, false}}) {
        dlg.showAtt("?", "取消", "确定");
        const auto c = centreOf(*dlg.myPage->find("canBtn"));
        drag(c, 0, 1, moves);
        EXPECT_EQ(cancels == 1, taken) << moves << " moves";
        cancels = 0;
        // After the rejected tap the dialog is still open, so it is closed here for whichever case
        // ran.
        dlg.changeVisible(false);
    }
}

TEST_F(Spine, PickerCentresShortListsAndSpringsBackLongOnes) {
    startApp();
    auto& pick = *orvessa::mySelList;
    auto info = pick.myPage->child<display::Sprite>("info");
    pick.showList({"上海", "北京", "杭州"}, {"sh", "bj", "hz"}, 1);
    EXPECT_TRUE(pick.visible);
    EXPECT_EQ(info->numChildren(), 3);
    // Three rows are lower than the screen, so the list is placed with equal space above and
    // below.
    EXPECT_DOUBLE_EQ(info->y, (Globe::SCREEN_HEIGHT - info->height()) / 2);
    auto row1 = std::static_pointer_cast<display::Sprite>(info->childAt(1));
    EXPECT_EQ(row1->child<display::TextField>("idTxt")->text(), "bj");
    EXPECT_EQ(row1->child<display::TextField>("parTxt")->text(), "1");
    EXPECT_EQ(row1->child<display::TextField>("sizeTxt")->text(), "1");
    const double centred = info->y;
    drag(centreOf(*row1), 0, -200, 5);
    EXPECT_DOUBLE_EQ(info->y, centred) << "rows that fit do not drag";

    pick.changeVisible(false);
    // Hiding removes the rows. Were they kept, the reopened list would hold 43 instead of 40.
    EXPECT_EQ(info->numChildren(), 0);
    std::vector<std::string> labels, ids;
    for (int i = 0; i < 40; ++i) {
        labels.push_back("城市" + std::to_string(i));
        ids.push_back(std::to_string(i));
    }
    pick.showList(labels, ids, 1);
    EXPECT_EQ(info->numChildren(), 40) << "only the new rows show after reopening";
    const double top = pick.scroll().maskTop();
    EXPECT_EQ(info->y, top);
    // Pull down past the top: follows the finger, then springs back in 0.3 s.
    drag({320, 400}, 0, 300, 6);
    // Past the edge the list follows the finger one to one, without resistance.
    EXPECT_DOUBLE_EQ(info->y, top + 300);
    advance(300);
    EXPECT_DOUBLE_EQ(info->y, top);
    // Push up past the bottom: springs back so the last row meets the window's bottom.
    drag({320, 800}, 0, -6000, 6);
    advance(300);
    // barLength() is the list's y at its lowest scroll position, where the list's bottom edge
    // meets the window's. The next check states the same position through the heights.
    EXPECT_DOUBLE_EQ(info->y, pick.scroll().barLength());
    EXPECT_DOUBLE_EQ(info->y + info->height(), top + pick.scroll().maskHeight());
}

TEST_F(Spine, PageTimersNeverFireIntoAPageThatIsGone) {
    startApp();
    auto p = open("p");
    int ticks = 0, once = 0;
    p->interval(1000, [&] { ++ticks; });
    p->timeout(1500, [&] { ++once; });
    advance(2000);
    // In 2000 ms the interval fires at 1000 and 2000, and the timeout once at 1500.
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(once, 1);
    p->clearFn();
    passTransition(); // left and taken off its container: nothing holds it any more
    std::weak_ptr<TestPage> weak = p;
    p.reset();
    // The page must really be destroyed here, or the last check would not show what happens to the
    // timers of a page that is gone. A timer that held the page would fail this line.
    ASSERT_TRUE(weak.expired());
    advance(5000);
    EXPECT_EQ(ticks, 2);
}
