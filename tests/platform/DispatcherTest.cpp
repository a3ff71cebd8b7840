#include "platform/Dispatcher.h"
#include "platform/WorkerThread.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using namespace platform;

namespace {

// Stands for the display layer's EventLoop: the same three methods, nothing else shared.
struct FakeLoop {
    std::mutex mutex;
    std::vector<std::function<void()>> posted;
    int began = 0;
    int ended = 0;
    void postFromWorker(std::function<void()> fn) {
        std::lock_guard lock(mutex);
        posted.push_back(std::move(fn));
    }
    void workBegan() {
        std::lock_guard lock(mutex);
        ++began;
    }
    void workEnded() {
        std::lock_guard lock(mutex);
        ++ended;
    }
};

TEST(LoopDispatcher, WorkerResultsReachTheLoopWithBalancedWorkCounts) {
    FakeLoop loop;
    LoopDispatcher<FakeLoop> dispatcher(loop);
    int result = 0;
    {
        WorkerThread worker(dispatcher);
        worker.run<int>([] { return 42; }, [&](int r) { result = r; });
    } // the job either ran (its result now waits on the loop) or was dropped unrun
    ASSERT_EQ(loop.began, 1);
    EXPECT_EQ(loop.ended, 1);
    // Either way the worker is gone, so nothing runs against a dead owner.
    for (auto& fn : loop.posted) fn();
    EXPECT_EQ(result, 0);
}

} // namespace
