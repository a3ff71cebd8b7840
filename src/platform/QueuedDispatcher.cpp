/*
 * Queues callbacks from worker threads and runs them on the thread that asks for it. One mutex
 * guards the queue, the job count and a change counter, and posts and job ends wake waiters
 * through the condition variable.
 */
#include "platform/QueuedDispatcher.h"

namespace platform {

void QueuedDispatcher::postFromWorker(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(fn));
        ++changes_;
    }
    changed_.notify_all();
}

void QueuedDispatcher::workBegan() {
    std::lock_guard lock(mutex_);
    ++outstanding_;
}

void QueuedDispatcher::workEnded() {
    {
        std::lock_guard lock(mutex_);
        --outstanding_;
        ++changes_;
    }
    changed_.notify_all();
}

int QueuedDispatcher::outstanding() const {
    std::lock_guard lock(mutex_);
    return outstanding_;
}

int QueuedDispatcher::runPending() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // Swapping takes the whole queue at once, so whatever the callbacks post waits for the
        // next call.
        batch.swap(queue_);
    }
    // Run outside the lock: a callback may post again or start new work.
    for (auto& fn : batch) fn();
    return static_cast<int>(batch.size());
}

bool QueuedDispatcher::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        unsigned long seen;
        {
            std::lock_guard lock(mutex_);
            // Read before running anything: a post or end that arrives during the callbacks or
            // done() makes the counter differ, so the wait below returns at once instead of
            // missing it.
            seen = changes_;
        }
        runPending();
        if (done()) return true;
        std::unique_lock lock(mutex_);
        if (!changed_.wait_until(lock, deadline, [&] { return changes_ != seen; })) return false;
    }
}

bool QueuedDispatcher::runUntilIdle(std::chrono::milliseconds limit) {
    // The predicate locks the mutex itself, which works because runUntil calls done() without
    // holding it.
    return runUntil(
        [this] {
            std::lock_guard lock(mutex_);
            return outstanding_ == 0 && queue_.empty();
        },
        limit);
}

} // namespace platform
