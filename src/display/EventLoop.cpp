/*
 * Runs queued callbacks, timers and tweens on one thread, turn by turn. Worker threads use the
 * part guarded by mutex_ (result queue, arrival counter, wake hook) and the atomic job count;
 * timers_ and posted_ have no lock and belong to the loop's own thread. runOnce swaps each queue
 * out before running it, so a callback that queues itself again cannot keep the turn going. A
 * real-time runner can sleep for msUntilNextWork between turns, while advance steps a ManualClock
 * from one due moment to the next.
 */
#include "display/EventLoop.h"
#include "display/SteadyClock.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace display {

namespace {
// Kept per thread: a thread that has made no loop gets nullptr from current().
thread_local EventLoop* currentLoop = nullptr;
}

EventLoop::EventLoop(std::unique_ptr<Clock> clock)
    : clock_(std::move(clock)),
      tweener_([this] { return clock_->nowMs(); }, [this](const std::function<void()>& fn) { guarded(fn); }) {
    previous_ = currentLoop;
    currentLoop = this;
}

EventLoop::~EventLoop() {
    // Pending callbacks may own objects whose destructors cancel timers or post work on this
    // loop; move them out first so those calls find empty queues instead of half-destroyed ones.
    auto timers = std::move(timers_);
    timers_.clear();
    auto posted = std::move(posted_);
    posted_.clear();
    std::deque<std::function<void()>> fromWorkers;
    {
        // Just the swap happens under the lock: destroying a callback may reach postFromWorker,
        // which takes this same non-recursive mutex.
        std::lock_guard lock(mutex_);
        fromWorkers.swap(fromWorkers_);
    }
    timers.clear();
    posted.clear();
    fromWorkers.clear();
    if (currentLoop == this) currentLoop = previous_;
}

EventLoop* EventLoop::current() { return currentLoop; }

ManualClock* EventLoop::manualClock() { return dynamic_cast<ManualClock*>(clock_.get()); }

TimerId EventLoop::setTimeout(std::int64_t ms, std::function<void()> fn) {
    TimerId id = nextTimer_++;
    timers_[id] = {nowMs() + std::max<std::int64_t>(0, ms), 0, std::make_shared<std::function<void()>>(std::move(fn))};
    return id;
}

TimerId EventLoop::setInterval(std::int64_t ms, std::function<void()> fn) {
    TimerId id = nextTimer_++;
    // An interval of 0 would mark the timer as one-shot in runDueTimers, so 1 is the floor.
    ms = std::max<std::int64_t>(1, ms);
    timers_[id] = {nowMs() + ms, ms, std::make_shared<std::function<void()>>(std::move(fn))};
    return id;
}

bool EventLoop::cancel(TimerId id) { return timers_.erase(id) > 0; }

bool EventLoop::isPending(TimerId id) const { return timers_.count(id) > 0; }

void EventLoop::post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }

void EventLoop::postFromWorker(std::function<void()> fn) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        fromWorkers_.push_back(std::move(fn));
        ++arrivals_;
        // The hook is copied under the lock but called after its release, so it may call back into
        // the loop without deadlocking.
        wake = wake_;
    }
    arrived_.notify_all();
    if (wake) wake();
}

void EventLoop::workBegan() { ++inFlight_; }

// Decrementing under the lock lets a waiter woken by the new arrival see the lowered count. A job
// must post its result before calling this, or drainWorkers can find nothing in flight and return
// before the result arrives.
void EventLoop::workEnded() {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        if (inFlight_ > 0) --inFlight_;
        ++arrivals_;
        wake = wake_;
    }
    arrived_.notify_all();
    if (wake) wake();
}

void EventLoop::setWakeHook(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(hook);
}

void EventLoop::guarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        ++errors_;
        lastError_ = e.what();
        spdlog::error("uncaught in the event loop: {}", e.what());
    } catch (...) {
        ++errors_;
        lastError_ = "unknown exception";
        spdlog::error("uncaught in the event loop: unknown exception");
    }
}

bool EventLoop::hasPosted() const {
    if (!posted_.empty()) return true;
    std::lock_guard lock(mutex_);
    return !fromWorkers_.empty();
}

std::optional<std::int64_t> EventLoop::nextTimerDue() const {
    std::optional<std::int64_t> due;
    for (auto& [id, t] : timers_) due = std::min(due.value_or(t.due), t.due);
    return due;
}

bool EventLoop::runDueTimers() {
    std::int64_t now = nowMs();
    // Collect first: a timer made by a callback runs in a later turn even when due now.
    std::vector<std::pair<std::int64_t, TimerId>> due;
    for (auto& [id, t] : timers_)
        if (t.due <= now) due.emplace_back(t.due, id);
    // Equal due times fall back to the id, so timers due at the same moment run in the order they
    // were made.
    std::sort(due.begin(), due.end());
    for (auto& [when, id] : due) {
        auto it = timers_.find(id);
        if (it == timers_.end()) continue; // cancelled by an earlier callback
        // The shared copy keeps the function alive while it runs, even though its entry may be
        // erased, here or by a callback cancelling its own timer.
        auto fn = it->second.fn;
        if (it->second.interval > 0) {
            // Behind by more than a period (a stalled loop): no burst of catch-up calls.
            it->second.due += it->second.interval;
            // With a period of 100, due at 100 and now at 350, the next due time is 200, already
            // past, so it becomes 450.
            if (it->second.due <= now) it->second.due = now + it->second.interval;
        } else {
            timers_.erase(it);
        }
        guarded(*fn);
    }
    return !due.empty();
}

bool EventLoop::runOnce() {
    bool ran = false;
    std::deque<std::function<void()>> results;
    {
        std::lock_guard lock(mutex_);
        results.swap(fromWorkers_);
    }
    for (auto& fn : results) {
        guarded(fn);
        ran = true;
    }
    std::deque<std::function<void()>> work;
    work.swap(posted_);
    for (auto& fn : work) {
        guarded(fn);
        ran = true;
    }
    if (runDueTimers()) ran = true;
    if (tweener_.active()) {
        tweener_.update(nowMs());
        ran = true;
    }
    return ran;
}

std::optional<std::int64_t> EventLoop::msUntilNextWork() const {
    if (hasPosted()) return 0;
    std::optional<std::int64_t> wait;
    if (auto due = nextTimerDue()) wait = std::max<std::int64_t>(0, *due - clock_->nowMs());
    // With frameMs at 16 and a tween running, a timer due in 40 ms gives 16 and one due in 5 ms
    // gives 5.
    if (tweener_.active()) wait = std::min(wait.value_or(frameMs), frameMs);
    return wait;
}

bool EventLoop::waitForWorker(std::int64_t maxMs) {
    std::unique_lock lock(mutex_);
    auto seen = arrivals_;
    if (!fromWorkers_.empty()) return true;
    // The counter is watched rather than the queue because workEnded must wake the waiter too, and
    // it queues nothing.
    return arrived_.wait_for(lock, std::chrono::milliseconds(maxMs), [&] { return arrivals_ != seen; });
}

bool EventLoop::drainWorkers(std::int64_t maxMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (true) {
        // Posted work and results may start further work; run them before judging.
        for (int i = 0; i < 1000 && hasPosted(); ++i) runOnce();
        // inFlight_ is read before the queues: a job that posts and then ends is either still
        // counted or its result already shows in hasPosted.
        if (inFlight_ == 0 && !hasPosted()) return true;
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return inFlight_ == 0;
        waitForWorker(left);
    }
}

void EventLoop::advance(std::int64_t ms) {
    auto* manual = manualClock();
    if (!manual) throw std::logic_error("EventLoop::advance needs a ManualClock");
    const std::int64_t target = manual->nowMs() + std::max<std::int64_t>(0, ms);
    runOnce();
    int sameInstant = 0;
    std::int64_t lastInstant = manual->nowMs();
    while (true) {
        if (manual->nowMs() == lastInstant) {
            // A callback that re-arms a zero-delay timer forever would stop time; give up loudly.
            if (++sameInstant > 100000) {
                ++errors_;
                lastError_ = "timers keep re-arming at one instant";
                spdlog::error("advance: {}", lastError_);
                break;
            }
        } else {
            sameInstant = 0;
            lastInstant = manual->nowMs();
        }
        // Let work posted during the last turn run at the same instant.
        for (int i = 0; i < 1000 && hasPosted(); ++i) runOnce();
        std::int64_t now = manual->nowMs();
        std::optional<std::int64_t> next = nextTimerDue();
        if (tweener_.active()) {
            std::int64_t frame = now + frameMs;
            // With now at 0, frameMs at 16 and a tween ending at 10, the step goes to 10. An end
            // already reached counts as now + 1, so the clock still moves.
            if (auto end = tweener_.nextEnd()) frame = std::min(frame, std::max(*end, now + 1));
            next = std::min(next.value_or(frame), frame);
        }
        if (!next || *next > target) break;
        // A timer may already be overdue, and its due time must not pull the clock back.
        manual->set(std::max(*next, now));
        runOnce();
    }
    manual->set(target);
    runOnce();
}

} // namespace display
