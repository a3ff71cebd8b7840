#pragma once

#include <cstdint>
#include <memory>

namespace display {

using ListenerId = std::uint64_t;
class ListenerTable;

/// A listener's registration, as EventDispatcher::listen returns it: dropping it (or calling
/// `reset`) removes the listener. Move-only, so exactly one owner decides how long a listener
/// lives; a subscription that outlives its dispatcher is harmless.
///
///     display::Subscription tap = button->listen("tap", [](display::Event&) { ... });
///     tap.reset(); // or let it go out of scope
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<ListenerTable> table, ListenerId id) : table_(std::move(table)), id_(id) {}
    Subscription(Subscription&& other) noexcept : table_(std::move(other.table_)), id_(other.id_) { other.id_ = 0; }
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    /// Removes the listener now; does nothing when it is gone already.
    void reset();
    /// True while the listener is registered with a dispatcher that still exists.
    bool active() const;

private:
    std::weak_ptr<ListenerTable> table_;
    ListenerId id_ = 0;
};

} // namespace display
