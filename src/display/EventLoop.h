#pragma once

#include "display/Clock.h"
#include "display/ManualClock.h"
#include "display/SteadyClock.h"
#include "display/Tween.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace display {

using TimerId = std::uint64_t;

/// The UI thread's loop: timers, posted work, results handed back from worker threads, and the
/// tweener. Runners drive it (`runOnce` / `advance`); everything it runs runs on the UI thread.
///
///     loop.setTimeout(1000, [this] { changeVisible(false); });
///     auto tick = loop.setInterval(1000, [this] { countDown(); });
///     loop.cancel(tick);
///     loop.post([self] { self->handle(answer); });  // later turn, never inside this call
///
/// Exceptions thrown by callbacks are caught, logged and counted (`errors()`): nothing throws
/// through the loop.
class EventLoop {
public:
    explicit EventLoop(std::unique_ptr<Clock> clock = std::make_unique<SteadyClock>());
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    /// The most recently made loop that still lives (what Tweener::to uses).
    static EventLoop* current();

    Clock& clock() { return *clock_; }
    std::int64_t nowMs() const { return clock_->nowMs(); }
    /// The clock when it is a ManualClock, else nullptr.
    ManualClock* manualClock();
    Tweener& tweener() { return tweener_; }

    /// One-shot timer: `fn` runs once, `ms` from now (0 = next turn).
    TimerId setTimeout(std::int64_t ms, std::function<void()> fn);
    /// Repeating timer: every `ms` (at least 1) until cancelled.
    TimerId setInterval(std::int64_t ms, std::function<void()> fn);
    /// Cancels a timer; false when it already ran (one-shot) or never existed.
    bool cancel(TimerId id);
    bool isPending(TimerId id) const;

    /// Runs `fn` in a later turn (UI thread only).
    void post(std::function<void()> fn);
    /// Thread-safe: runs `fn` on the UI thread in a later turn and wakes a sleeping loop.
    void postFromWorker(std::function<void()> fn);
    /// Thread-safe: a worker job (transfer, decode, encode) began / ended; `wait` in scripts and
    /// `settle` in tests let such work finish before moving the clock.
    void workBegan();
    void workEnded();
    int workInFlight() const { return inFlight_.load(); }
    /// Called from any thread after postFromWorker or workEnded (the window runner pushes an
    /// SDL event so SDL_WaitEvent returns).
    void setWakeHook(std::function<void()> hook);

    /// One turn: worker results, then work posted before the turn, then due timers (in due
    /// order), then tweens. Returns whether anything ran.
    bool runOnce();
    /// Milliseconds until the loop has something to do: 0 with posted work waiting, the time to
    /// the next timer, a frame while tweens run; nothing when idle.
    std::optional<std::int64_t> msUntilNextWork() const;
    /// Blocks (real time) until a worker posts or `maxMs` passes; true when something arrived.
    bool waitForWorker(std::int64_t maxMs);
    /// Runs worker results as they arrive until no work is in flight or `maxMs` of real time
    /// passed. True when nothing is left in flight.
    bool drainWorkers(std::int64_t maxMs);
    /// Manual clock only: moves time forward by `ms`, firing timers at their exact times and
    /// ticking tweens every `frameMs` (and exactly at their ends).
    void advance(std::int64_t ms);
    /// Tween ticks in a running window, and the step of `advance`.
    std::int64_t frameMs = 16;

    /// Exceptions caught from callbacks so far, and the last one's message.
    int errors() const { return errors_; }
    const std::string& lastError() const { return lastError_; }
    /// Runs `fn` here catching and logging what it throws (used by runners for input too).
    void guarded(const std::function<void()>& fn);

private:
    struct Timer {
        std::int64_t due;
        std::int64_t interval; // 0 = one-shot
        std::shared_ptr<std::function<void()>> fn;
    };
    bool hasPosted() const;
    std::optional<std::int64_t> nextTimerDue() const;
    bool runDueTimers();

    std::unique_ptr<Clock> clock_;
    Tweener tweener_;
    std::map<TimerId, Timer> timers_;
    TimerId nextTimer_ = 1;
    std::deque<std::function<void()>> posted_;

    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> fromWorkers_;
    std::function<void()> wake_;
    std::atomic<int> inFlight_{0};
    std::uint64_t arrivals_ = 0;

    int errors_ = 0;
    std::string lastError_;
    EventLoop* previous_ = nullptr;
};

} // namespace display
