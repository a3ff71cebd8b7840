#pragma once

#include "platform/Dispatcher.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

/// One background thread that runs jobs in order and hands each result back through the
/// dispatcher. Destroying it waits for the job in progress, drops queued jobs and drops
/// results that have been posted but not yet delivered, so a callback never runs after
/// its owner is gone.
///
///     worker.run<int>([] { return slowWork(); }, [](int r) { useOnUiThread(r); });
class WorkerThread {
public:
    explicit WorkerThread(Dispatcher& dispatcher);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    template <class R>
    void run(std::function<R()> work, std::function<void(R)> done) {
        enqueue([work = std::move(work), done = std::move(done)]() mutable -> std::function<void()> {
            return [result = work(), done = std::move(done)]() mutable { done(std::move(result)); };
        });
    }

private:
    // A job does its work on the worker and returns what is to run on the UI thread.
    using Job = std::function<std::function<void()>()>;
    void enqueue(Job job);
    void loop();

    Dispatcher& dispatcher_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // posted results hold a weak_ptr
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace platform
