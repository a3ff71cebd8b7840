#pragma once

#include "display/Event.h"
#include "display/Subscription.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace display {

using Listener = std::function<void(Event&)>;

/// Keeps listeners by event type and calls them in the order they registered.
///
///     display::Subscription s = obj->listen("tap", [](display::Event& e) { ... });
///     // the listener is removed when `s` is dropped
///
/// Listeners added while an event is being delivered do not hear that event; listeners removed
/// while it is being delivered are not called any more, even later in the same delivery.
class EventDispatcher {
public:
    EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    virtual ~EventDispatcher();

    /// Registers `fn` for events of `type` for as long as the returned subscription is held.
    [[nodiscard]] Subscription listen(std::string type, Listener fn);
    /// Registers `fn` by id, for the display layer's own bookkeeping and for an object's
    /// listeners on itself, which live exactly as long as the object (never 0, unique in the
    /// process).
    ListenerId addListener(std::string type, Listener fn);
    /// Removes one listener; false when it was not registered here.
    bool unlisten(ListenerId id);
    bool hasListener(std::string_view type) const;

    /// Calls this object's own listeners for `e.type` (no bubbling). A listener may destroy
    /// this object: nothing here touches it after the last call.
    void notify(Event& e);

private:
    std::shared_ptr<ListenerTable> table_;
};

} // namespace display
