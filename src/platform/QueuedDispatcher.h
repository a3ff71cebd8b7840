#pragma once

#include "platform/Dispatcher.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform {

/// A dispatcher that queues posted work until its owner runs it: the hand-back for tools and
/// tests that have no event loop. The owner's thread plays the UI thread.
class QueuedDispatcher final : public Dispatcher {
public:
    void postFromWorker(std::function<void()> fn) override;
    void workBegan() override;
    void workEnded() override;

    /// Runs what has been posted so far (not what those runs post); returns how many ran.
    int runPending();
    /// Runs posted work as it arrives until no job is outstanding and nothing is queued, or
    /// until `limit` passes. Returns true when it became idle.
    bool runUntilIdle(std::chrono::milliseconds limit = std::chrono::seconds(10));
    /// Runs posted work as it arrives until `done()` holds or `limit` passes.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));
    /// Jobs begun and not yet ended.
    int outstanding() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
    int outstanding_ = 0;
    unsigned long changes_ = 0; // bumped on every post and end, so waiters see either
};

} // namespace platform
