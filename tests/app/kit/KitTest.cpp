// The screen kit as a page uses it: subscriptions, requests, the write guard, the picker and
// the shared parts, each through the page's own calls.
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/AllPages.h"
#include "app/kit/MySprite.h"
#include "app/kit/PictureStrip.h"
#include "app/kit/SelListView.h"
#include "app/kit/SwipeTracker.h"
#include "app/kit/TitleBar.h"
#include "app/manager/UrlManager.h"
#include "artwork/Artwork.h"
#include "display/TextField.h"

using namespace app;
using nlohmann::json;

namespace {

/// A page drawn from the login artwork (a title bar and a button), as new pages are.
class KitPage : public MySprite {
public:
    explicit KitPage(std::string n) { name = std::move(n); }
    // The title bar and the button are both looked up inside page, so the artwork has to be made
    // first. Until this has run, bar and okBtn are unset.
    void init() override {
        inNum = 0;
        clientBol = false;
        page = addChild(artwork::make("LoginPage"));
        bar = TitleBar::bind(*this, *page, "标题", {.onRight = [this] { ++rights; }});
        okBtn = page->child<display::DisplayObject>("loginBtn");
        bindTap(okBtn, [this] { send(); });
    }
    void backClick() override {
        ++backs;
        clearFn();
    }
    void clearFnOver() override { removeSelf(); }
    // Naming okBtn as the control ties the request to that button: until the answer is in, further
    // taps on it don't reach this method. The count goes up before the request is made, so sends
    // tells how many taps got through and saved how many were answered well. No failure handler is
    // given, which leaves a failure to the page's standard notice.
    void send() {
        ++sends;
        urlLoad("save", {}, [this](const Json&) { ++saved; }, {}, {.control = okBtn.get()});
    }

    display::SpritePtr page;
    TitleBar bar;
    display::DisplayObjectPtr okBtn;
    // Each counter stands for one route into the page: the back control or key, the title bar's
    // right control, the button, and a successful answer.
    int backs = 0, rights = 0, sends = 0, saved = 0;
};

class Kit : public apptest::AppFixture {
protected:
    void SetUp() override { startApp(); }
    // Settles before returning, so that init has run and a test can use bar and okBtn at once. The
    // returned pointer also keeps the page readable after it has left.
    std::shared_ptr<KitPage> open(const std::string& n) {
        auto p = std::make_shared<KitPage>(n);
        AllPages::addPage(p);
        settle();
        return p;
    }
};

} // namespace

TEST(Subscription, DroppingItRemovesTheListenerAndOutlivingTheDispatcherIsHarmless) {
    auto source = std::make_unique<display::EventDispatcher>();
    int heard = 0;
    display::Event ping("ping");
    {
        auto s = source->listen("ping", [&](display::Event&) { ++heard; });
        source->notify(ping);
        EXPECT_TRUE(s.active());
        // Two of the three remaining steps matter for the count: the ping after this move is still
        // heard, through the new owner, and the one after the block is not. With the first ping
        // that makes 2.
        auto moved = std::move(s);
        EXPECT_FALSE(s.active());
        source->notify(ping);
        EXPECT_TRUE(moved.active()) << "a move hands the listener over";
    }
    source->notify(ping);
    EXPECT_EQ(heard, 2) << "dropped with its last owner";
    EXPECT_FALSE(source->hasListener("ping"));

    auto late = source->listen("ping", [&](display::Event&) { ++heard; });
    // The dispatcher goes first here, the reverse of the usual order, so the subscription has to
    // notice by itself that its source no longer exists.
    source.reset();
    EXPECT_FALSE(late.active());
    late.reset(); // the dispatcher is gone: nothing to remove, nothing breaks
}

TEST_F(Kit, APageHearsWhatItListenedToUntilItLeaves) {
    auto p = open("p");
    int pings = 0, stageMoves = 0;
    p->listenRoot("ping", [&](display::Event&) { ++pings; });
    p->listenOn(*stage, display::EventType::move, [&](display::Event&) { ++stageMoves; });
    orvessa::pushBackEvent("ping");
    press(10, 10);
    move(20, 20);
    release(20, 20);
    EXPECT_EQ(pings, 1);
    EXPECT_EQ(stageMoves, 1);
    // The test still holds p, so it is the leaving that ends both subscriptions and not the page's
    // destruction. The same gesture and event are then repeated, and both counts must stay at 1.
    p->clearFn();
    orvessa::pushBackEvent("ping");
    press(10, 10);
    move(20, 20);
    release(20, 20);
    EXPECT_EQ(pings, 1) << "a page that left hears no root event";
    EXPECT_EQ(stageMoves, 1);
}

TEST_F(Kit, FailuresAndTheTwentySecondTimeOutReachOnFailWithTheirReason) {
    http->on("down").fail("connection refused");
    http->on("quiet").silence();
    auto p = open("p");
    std::vector<UrlFailure> failures;
    auto onFail = [&](const UrlFailure& f) { failures.push_back(f); };
    // The success handler fails the test outright, so an error passed on as an answer can't go
    // unseen.
    p->urlLoad(
        "down", {}, [](const json&) { ADD_FAILURE(); }, onFail);
    settle();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].kind, UrlFailure::Kind::failed);
    EXPECT_NE(failures[0].reason.find("connection refused"), std::string::npos) << failures[0].reason;

    p->urlLoad(
        "quiet", {}, [](const json&) { ADD_FAILURE(); }, onFail);
    // At 19999 ms the request is still waiting; one more millisecond makes 20000 and ends it. The
    // two steps pin the limit to the exact millisecond.
    advance(19999); // the limit is twenty seconds, on the clock
    EXPECT_EQ(failures.size(), 1u);
    advance(1);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[1].kind, UrlFailure::Kind::timedOut);
    EXPECT_EQ(AllPages::loadingCount(), 0);
    EXPECT_TRUE(http->requests().back().cancelled) << "the transfer is given up, not left running";
}

TEST_F(Kit, ARequestWithABodyIsAPostOfThoseBytes) {
    http->on("upload").json({{"message", "1"}});
    http->on("read").json({{"message", "1"}});
    auto p = open("p");
    int answered = 0;
    UrlOptions upload;
    // Setting a body is what turns the request into a POST. The zero byte sits in the middle, so
    // treating the bytes as a C string would cut them to two.
    upload.body = platform::Bytes{0xFF, 0xD8, 0x00, 0x7F};
    // The id is already part of this address and must survive as written, while the read below
    // passes its id as a parameter. The handler adds 1 only if the answer carries message "1", so
    // a total of 2 needs both requests to succeed.
    p->urlLoad(
        "upload?id=7", {}, [&](const json& j) { answered += j.value("message", "") == "1"; }, {}, upload);
    p->urlLoad("read", {{"id", "7"}}, [&](const json&) { ++answered; });
    settle();
    EXPECT_EQ(answered, 2);
    auto sent = http->last("upload");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->method, platform::HttpMethod::post);
    EXPECT_EQ(sent->body, (platform::Bytes{0xFF, 0xD8, 0x00, 0x7F})) << "the bytes as they are, a zero byte too";
    EXPECT_NE(sent->url.find("upload?id=7"), std::string::npos);
    EXPECT_EQ(http->last("read")->method, platform::HttpMethod::get);
}

TEST_F(Kit, CancellingBalancesTheLoadingCounterAndCallsNoHandler) {
    http->on("slow").hold().json({{"message", "1"}});
    auto p = open("p");
    int calls = 0;
    // Both handlers of the first request raise the same counter, so a cancel reported as a failure
    // would show up as well.
    auto a = p->urlLoad(
        "slow", {}, [&](const json&) { ++calls; }, [&](const UrlFailure&) { ++calls; });
    auto b = p->urlLoad("slow", {}, [&](const json&) { ++calls; });
    EXPECT_EQ(AllPages::loadingCount(), 2);
    EXPECT_TRUE(orvessa::myLoading->visible);
    // The counter must go 2, 1, 1, 0: the repeated cancel may not take off the share that belongs
    // to b, or the loading sign would vanish while b still waits.
    a.cancel();
    a.cancel(); // twice is once
    EXPECT_FALSE(a.pending());
    EXPECT_TRUE(b.pending());
    EXPECT_EQ(AllPages::loadingCount(), 1);
    b.cancel();
    EXPECT_EQ(AllPages::loadingCount(), 0);
    EXPECT_FALSE(orvessa::myLoading->visible);
    // The held answers are let go only now, after both cancels, to show that a late answer finds
    // no handler to call.
    http->release();
    settle();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(p->pendingRequests(), 0);
}

TEST_F(Kit, AWriteIgnoresTapsOnItsControlWhileItIsPending) {
    http->on("save").hold().json({{"message", "1"}});
    auto p = open("p");
    // The answer is held, so the second and third taps land while the first write is pending. They
    // are stopped before send() runs, which is why sends stays at 1 along with the request count.
    h().tap("loginBtn");
    h().tap("loginBtn");
    h().tap("loginBtn");
    EXPECT_EQ(p->sends, 1);
    EXPECT_TRUE(p->writing(p->okBtn.get()));
    EXPECT_EQ(http->requestsFor("save").size(), 1u);
    http->release();
    settle();
    EXPECT_EQ(p->saved, 1);
    EXPECT_FALSE(p->writing(p->okBtn.get()));
    h().tap("loginBtn");
    EXPECT_EQ(p->sends, 2) << "free again once the answer is in";
}

TEST_F(Kit, AFailedWriteSaysSoOnceAndGivesItsControlBack) {
    struct Case {
        const char* what;
        std::function<void(support::ScriptedHttp::Script&)> answer;
        std::int64_t wait;
    };
    // The wait is how far the clock must move for the failure to arrive: nothing for an immediate
    // refusal or an HTTP error, and just past the request time limit for a server that stays
    // silent.
    const Case cases[] = {
        {"refused connection", [](auto& s) { s.fail(); }, 0},
        {"HTTP 500", [](auto& s) { s.status(500); }, 0},
        {"silence", [](auto& s) { s.silence(); }, UrlManager::TIME_LIMIT_MS + 100},
    };
    auto p = open("p");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.answer(http->on("save"));
        // One page serves all three cases and its counter keeps growing, so the count is taken
        // afresh each round. The failing tap and the retry add 2 to it.
        const int sends = p->sends;
        h().tap("loginBtn");
        advance(c.wait);
        settle();
        EXPECT_EQ(toast(), MySprite::NET_FAIL_TEXT);
        EXPECT_FALSE(p->writing(p->okBtn.get()));
        // By now the first notice has hidden itself. A second one waiting behind it would be
        // showing at this point.
        advance(AttView::HIDE_MS + 100);
        EXPECT_EQ(toast(), "") << "one notice, not one after another";
        http->on("save").json({{"message", "1"}});
        h().tap("loginBtn");
        settle();
        EXPECT_EQ(p->sends, sends + 2) << "the control works again";
    }
}

TEST_F(Kit, ARunEndingWithRequestsPendingLeavesNothingBehind) {
    // The sanitizer's leak check runs when this test's process ends: nothing the pending
    // requests hold may outlive the run.
    http->on("quiet").silence();
    // The held answer is never released, so this request is still open when the test ends, as are
    // the silent ones.
    http->on("held").hold().json({{"message", "1"}});
    auto p = open("p");
    p->urlLoad("quiet", {}, [](const json&) {});
    p->urlLoad("held", {}, [](const json&) {}, {}, {.afterLeaving = true});
    http->on("pic.jpg").silence();
    p->picLoad("pic.jpg", [](const display::BitmapPtr&) {});
    auto q = open("q");
    q->urlLoad("quiet", {}, [](const json&) {}, {}, {.afterLeaving = true});
    q->clearFn();
    // The test gives up its own pointer and watches through a weak one. The page has left, so what
    // keeps it alive is the pending request made with afterLeaving.
    std::weak_ptr<KitPage> weakQ = q;
    q.reset();
    EXPECT_FALSE(weakQ.expired()) << "kept for the answer it asked to hear";
}

TEST_F(Kit, TheTitleBarBinderSetsTheTitleAndWiresBackAndTheRightControl) {
    auto p = open("p");
    EXPECT_EQ(p->bar.titleTxt->text(), "标题");
    EXPECT_TRUE(h().visible("titleBar.addBtn"));
    h().tap("titleBar.addBtn");
    EXPECT_EQ(p->rights, 1);
    h().tap("titleBar.backBtn");
    EXPECT_EQ(p->backs, 1) << "the back control is the back key";
}

TEST_F(Kit, ThePickerClosesWithItsPageOrTheBackKeyAndOnlyItsLastOpenerHearsARow) {
    auto first = open("first");
    auto second = open("second");
    auto& picker = *orvessa::mySelList;
    std::vector<std::string> heard;
    // Both pages open the picker before any row is tapped, and the second call takes it over, rows
    // and handler alike. Rows count from 0, so row1 is the second one, whose id is "bj".
    SelListView::choose(*first, {"上海", "北京"}, {"sh", "bj"}, 1,
                        [&](const SelListView::Pick& p) { heard.push_back("first " + p.id); });
    SelListView::choose(*second, {"上海", "北京"}, {"sh", "bj"}, 1,
                        [&](const SelListView::Pick& p) { heard.push_back("second " + p.id); });
    ASSERT_TRUE(picker.isOpen());
    EXPECT_EQ(picker.myPage->child<display::Sprite>("info")->numChildren(), 2) << "one list, not two";
    h().tap("row1");
    EXPECT_EQ(heard, std::vector<std::string>{"second bj"}) << "two pages never both act on one tap";
    EXPECT_FALSE(picker.isOpen());

    // The back key closes an open picker, and only the picker.
    SelListView::choose(*second, {"上海"}, {"sh"}, 1, [&](const SelListView::Pick&) { heard.push_back("late"); });
    // backs stays at 0 because the open picker uses up the key before the page beneath can see it.
    back();
    EXPECT_FALSE(picker.isOpen());
    EXPECT_EQ(second->backs, 0);
    EXPECT_FALSE(second->hasLeft());

    // A page that leaves takes its picker with it.
    SelListView::choose(*second, {"上海"}, {"sh"}, 1, [&](const SelListView::Pick&) { heard.push_back("late"); });
    second->clearFn();
    EXPECT_FALSE(picker.isOpen());
    // The one entry is still "second bj"; neither closing by key nor closing with the page counts
    // as a choice.
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(Kit, TheSwipeTrackerReportsOneStepPerReleaseAndTheFollowerTracksTheFinger) {
    auto p = open("p");
    auto strip = p->addChild(std::make_shared<display::Sprite>());
    auto pic = artwork::make("BackGround");
    strip->addChild(pic);
    std::vector<int> steps;
    SwipeTracker swipe;
    swipe.attach(
        *p, strip, p, [&](int s) { steps.push_back(s); }, strip);
    // Dragging 200 to the left reports step 1 and 200 to the right reports -1. A drag of 30 is too
    // short to turn and reports 0, yet it still calls the handler.
    for (double dx : {-200.0, 200.0, -30.0}) {
        press(320, 600);
        move(320 + dx / 2, 600);
        EXPECT_DOUBLE_EQ(strip->x, dx / 2) << "the follower keeps its distance from the finger";
        release(320 + dx, 600);
        // Puts the strip back at 0, since the follower moves from where it stands and the next
        // round expects exactly dx / 2.
        strip->x = 0;
    }
    EXPECT_EQ(steps, (std::vector<int>{1, -1, 0}));
}

TEST_F(Kit, HostLoginStateAndTheToastReachEveryPage) {
    EXPECT_EQ(AllPages::host(), root->myAll.get());
    EXPECT_FALSE(Globe::loggedIn());
    // Being logged in depends on what the record holds: an empty object still counts as logged
    // out, and one with an id counts as logged in.
    Globe::USER_OBJ = json::object();
    EXPECT_FALSE(Globe::loggedIn()) << "an empty record is nobody";
    Globe::USER_OBJ = {{"id", 7}};
    EXPECT_TRUE(Globe::loggedIn());
    MySprite::toast("\r好");
    EXPECT_EQ(toast(), "\r好");
}

// In a 40 by 20 picture the largest centred circle has radius 10 around (20, 10) and so spans x
// from 10 to 30. That puts (5, 10) outside it, though it lies on the middle row.
TEST(PictureStripRound, CutsTheLargestCentredCircleWithASmoothPremultipliedEdge) {
    auto opaque = std::make_shared<display::Bitmap>(display::Picture::make(40, 20, 0xFF80C040));
    opaque->scaleX = opaque->scaleY = 3;
    auto round = PictureStrip::round(*opaque);
    const auto& p = *round->picture();
    ASSERT_EQ(p.width, 40);
    ASSERT_EQ(p.height, 20);
    EXPECT_EQ(round->scaleX, 3) << "placed as the picture was";
    EXPECT_EQ(p.at(20, 10), 0xFF80C040u) << "inside: untouched";
    EXPECT_EQ(p.at(0, 0), 0u) << "a corner: transparent";
    EXPECT_EQ(p.at(5, 10), 0u) << "beside a circle as wide as the picture is high";
    bool partial = false;
    for (std::uint32_t px : p.pixels) {
        const std::uint32_t a = px >> 24;
        // Shifts 0, 8 and 16 pick the three colour bytes below the alpha byte. With premultiplied
        // colour none of them may exceed the alpha, so a half transparent edge pixel must have
        // darkened colours too.
        for (int shift = 0; shift < 24; shift += 8) EXPECT_LE((px >> shift) & 0xFFu, a) << "premultiplied";
        partial |= a > 0 && a < 0xFF;
    }
    EXPECT_TRUE(partial) << "the edge is smoothed";
    EXPECT_EQ(opaque->picture()->at(0, 0), 0xFF80C040u) << "the picture itself is shared and unchanged";

    // A bitmap without a picture gives back a bitmap without one, not a null result.
    display::Bitmap empty;
    EXPECT_EQ(PictureStrip::round(empty)->picture(), nullptr);
}
