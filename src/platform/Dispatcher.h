#pragma once

#include <functional>
#include <utility>

namespace platform {

/// The hand-back from worker threads to the UI loop. Every back end delivers its results by
/// posting them here, so a result never arrives inside the call that started the work; the
/// begun/ended pair tells the loop that a result may still come (so it does not go idle or
/// finish a test settle too early). All three are called from any thread.
class Dispatcher {
public:
    virtual ~Dispatcher() = default;
    /// Runs `fn` on the UI loop in a later turn.
    virtual void postFromWorker(std::function<void()> fn) = 0;
    /// A job started whose result will be posted later.
    virtual void workBegan() = 0;
    /// That job's result has been posted (or the job was dropped).
    virtual void workEnded() = 0;
};

/// Adapts any loop with the same three methods (the display layer's EventLoop) without the
/// platform layer depending on it:
///
///     platform::LoopDispatcher<display::EventLoop> dispatcher(loop);
///     platform::CurlHttp http(dispatcher);
template <class Loop>
class LoopDispatcher final : public Dispatcher {
public:
    explicit LoopDispatcher(Loop& loop) : loop_(loop) {}
    void postFromWorker(std::function<void()> fn) override { loop_.postFromWorker(std::move(fn)); }
    void workBegan() override { loop_.workBegan(); }
    void workEnded() override { loop_.workEnded(); }

private:
    Loop& loop_;
};

} // namespace platform
