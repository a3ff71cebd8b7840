/*
 * Runs queued jobs one at a time on a thread and posts their results to the dispatcher, which is
 * told when each job begins and ends.
 */
#include "platform/WorkerThread.h"

namespace platform {

WorkerThread::WorkerThread(Dispatcher& dispatcher) : dispatcher_(dispatcher), thread_([this] { loop(); }) {}

WorkerThread::~WorkerThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    // Queued jobs were counted in enqueue but will never run, so their counts are given back here.
    for (size_t i = 0; i < jobs_.size(); ++i) dispatcher_.workEnded();
}

void WorkerThread::enqueue(Job job) {
    dispatcher_.workBegan();
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerThread::loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        auto deliver = job();
        dispatcher_.postFromWorker([weak = std::weak_ptr<int>(alive_), deliver = std::move(deliver)] {
            if (weak.lock()) deliver();
        });
        // Ended only after the post, so the dispatcher never sees zero work while a result is
        // still unposted.
        dispatcher_.workEnded();
    }
}

} // namespace platform
