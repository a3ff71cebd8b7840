/*
 * Drives the event loop and its tweens with a hand-moved clock, so times can be compared exactly
 * without waiting. Timers, posted work, worker results and tweens all advance through the same
 * loop. Tweener::to takes no loop argument, so each tween test creates its ManualLoop before its
 * first tween.
 */
#include "display/Display.h"

#include <gtest/gtest.h>

#include <thread>

using namespace display;

namespace {
// Time stands still until advance is called.
struct ManualLoop {
    EventLoop loop{std::make_unique<ManualClock>()};
};
} // namespace

TEST(EventLoop, TimersFireAtTheirTimesInOrderAndCanBeCancelled) {
    ManualLoop m;
    auto& loop = m.loop;
    std::vector<std::string> log;
    // Reads the clock inside the callback. The log shows 100, 150, 200 and so on, so advance stops
    // at each due time instead of jumping straight to 300.
    auto at = [&](const char* what) { log.push_back(std::string(what) + "@" + std::to_string(loop.nowMs())); };
    loop.setTimeout(250, [&] { at("once"); });
    TimerId tick = loop.setInterval(100, [&] { at("tick"); });
    TimerId never = loop.setTimeout(200, [&] { at("never"); });
    loop.setTimeout(150, [&] {
        // Runs at 150, before the timer due at 200, which must then never fire.
        loop.cancel(never);
        at("cancel");
    });
    loop.advance(300);
    loop.cancel(tick);
    // Nothing is logged at 400 or later, because the interval was cancelled after its tick at 300.
    loop.advance(300);
    EXPECT_EQ(log, (std::vector<std::string>{"tick@100", "cancel@150", "tick@200", "once@250", "tick@300"}));
    EXPECT_FALSE(loop.isPending(tick));
    EXPECT_FALSE(loop.msUntilNextWork().has_value()) << "idle: nothing pending";
}

TEST(EventLoop, PostedWorkRunsInALaterTurnNeverInsideTheCall) {
    ManualLoop m;
    std::vector<int> log;
    m.loop.post([&] {
        log.push_back(1);
        m.loop.post([&] { log.push_back(3); });
        log.push_back(2);
    });
    EXPECT_TRUE(log.empty());
    // Zero means work is ready now; an idle loop gives no value at all.
    EXPECT_EQ(m.loop.msUntilNextWork(), 0);
    m.loop.runOnce();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    m.loop.runOnce();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}

TEST(EventLoop, WorkersHandBackThroughTheLoopAndDrainWaitsForThem) {
    ManualLoop m;
    auto uiThread = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    int wakes = 0;
    m.loop.setWakeHook([&] { ++wakes; });
    for (int i = 0; i < 3; ++i) {
        // Counted before the thread starts, so drainWorkers cannot find zero workers while one is
        // still starting up.
        m.loop.workBegan();
        std::thread([&m, &ranOn, i] {
            std::this_thread::sleep_for(std::chrono::milliseconds(10 * i));
            // Only the callback touches `ranOn`, and it runs on the loop's thread, so the vector
            // needs no lock.
            m.loop.postFromWorker([&ranOn] { ranOn.push_back(std::this_thread::get_id()); });
            // Comes after the post, so once the count drops to zero every result has already been
            // queued.
            m.loop.workEnded();
        }).detach();
    }
    // The threads are detached and hold references to locals of this test, so they must be
    // finished before it returns.
    EXPECT_TRUE(m.loop.drainWorkers(5000));
    EXPECT_EQ(m.loop.workInFlight(), 0);
    ASSERT_EQ(ranOn.size(), 3u);
    for (auto id : ranOn) EXPECT_EQ(id, uiThread);
    EXPECT_GE(wakes, 3);
}

TEST(EventLoop, ExceptionsFromCallbacksAreCaughtAndCounted) {
    ManualLoop m;
    bool later = false;
    // The exception must not escape from advance or keep the timer at 20 from running.
    m.loop.setTimeout(10, [] { throw std::runtime_error("boom"); });
    m.loop.setTimeout(20, [&] { later = true; });
    m.loop.advance(30);
    EXPECT_TRUE(later);
    EXPECT_EQ(m.loop.errors(), 1);
    EXPECT_EQ(m.loop.lastError(), "boom");
}

TEST(Tween, CubicEaseOutOnTheManualClock) {
    ManualLoop m;
    auto page = std::make_shared<Sprite>();
    page->x = 640;
    int done = 0;
    Tweener::to(page.get(), 0.5, {.x = 0}, Ease::cubicOut, [&] { ++done; });
    struct Step {
        // Time to add, not time since the start: the steps end at 100, 250, 400 and 500, so t is
        // 0.2, 0.5, 0.8 and 1.
        int ms;
        double x;
    };
    // x = 640 * (1 - t)^3 at t = elapsed / 500
    const Step steps[] = {{100, 640 * 0.512}, {150, 640 * 0.125}, {150, 640 * 0.008}, {100, 0}};
    for (auto& s : steps) {
        m.loop.advance(s.ms);
        EXPECT_NEAR(page->x, s.x, 1e-6) << "at " << m.loop.nowMs();
    }
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(Tweener::isTweening(page.get()));
}

TEST(Tween, CompletesExactlyAtItsEndAndStopsWhereItIs) {
    ManualLoop m;
    auto a = std::make_shared<Sprite>();
    auto b = std::make_shared<Sprite>();
    std::int64_t doneAt = -1;
    Tweener::to(a.get(), 0.5, {.alpha = 0}, Ease::linear, [&] { doneAt = m.loop.nowMs(); });
    Tweener::to(b.get(), 1.0, {.x = 100, .y = 50}, Ease::linear, [] { FAIL() << "stopped tweens do not complete"; });
    m.loop.advance(250);
    Tweener::stop(b.get());
    // Stopped a quarter of the way: 250 of 1000 ms gives x = 25 and y = 12.5, and the object keeps
    // those values.
    EXPECT_DOUBLE_EQ(b->x, 25);
    EXPECT_DOUBLE_EQ(b->y, 12.5);
    // Goes far beyond the end of the first tween, yet its completion sees the clock at 500, not at
    // 1250.
    m.loop.advance(1000);
    EXPECT_EQ(doneAt, 500);
    EXPECT_EQ(a->alpha, 0);
    EXPECT_DOUBLE_EQ(b->x, 25);
}

TEST(Tween, NewTweenTakesOverPropertiesAndCompletionsMayChainTweens) {
    ManualLoop m;
    auto o = std::make_shared<Sprite>();
    bool firstDone = false;
    std::vector<double> ends;
    Tweener::to(o.get(), 1.0, {.x = 100, .alpha = 0}, Ease::linear, [&] { firstDone = true; });
    // Halfway, x is 50 and alpha 0.5; the next tween starts from that x and, like the first, ends
    // at 1000.
    m.loop.advance(500);
    // Takes x over; the first tween keeps alpha and still completes.
    Tweener::to(o.get(), 0.5, {.x = -100}, Ease::linear, [&] {
        ends.push_back(o->x);
        // Started inside a completion at 1000, it runs its full 200 ms from there and ends at
        // 1200.
        Tweener::to(o.get(), 0.2, {.y = 30}, Ease::linear, [&] { ends.push_back(o->y); });
    });
    m.loop.advance(500);
    EXPECT_EQ(o->x, -100);
    EXPECT_TRUE(firstDone);
    EXPECT_EQ(o->alpha, 0);
    m.loop.advance(200);
    EXPECT_EQ(ends, (std::vector<double>{-100, 30}));
}

TEST(Tween, ADestroyedObjectEndsItsTweenQuietly) {
    ManualLoop m;
    auto o = std::make_shared<Sprite>();
    bool completed = false;
    Tweener::to(o.get(), 0.5, {.x = 10}, Ease::linear, [&] { completed = true; });
    // Drops the only owner; a running tween does not keep its object alive.
    o.reset();
    m.loop.advance(600);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(m.loop.tweener().active());
}
