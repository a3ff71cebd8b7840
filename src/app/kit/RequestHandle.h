#pragma once

#include <functional>
#include <utility>

namespace app {

/// A page's hold on one of its requests or picture loads: cancel it, or ask whether it runs.
/// Copies refer to the same request; dropping a handle changes nothing.
class RequestHandle {
public:
    RequestHandle() = default;
    explicit RequestHandle(std::function<void()> cancel, std::function<bool()> pending)
        : cancel_(std::move(cancel)), pending_(std::move(pending)) {}
    /// Ends the request without calling its handlers; the loading counter is lowered.
    void cancel() const {
        if (cancel_) cancel_();
    }
    bool pending() const { return pending_ && pending_(); }

private:
    std::function<void()> cancel_;
    std::function<bool()> pending_;
};

} // namespace app
