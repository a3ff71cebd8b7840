#pragma once

#include "display/Event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace display {

using ListenerId = std::uint64_t;
using Listener = std::function<void(Event&)>;

/// Keeps listeners by event type and calls them in the order they registered.
///
///     auto id = obj->listen("tap", [](display::Event& e) { ... });
///     obj->unlisten(id);
///
/// Listeners added while an event is being delivered do not hear that event; listeners removed
/// while it is being delivered are not called any more, even later in the same delivery.
class EventDispatcher {
public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    virtual ~EventDispatcher();

    /// Registers `fn` for events of `type`; the id is unique in the process (never 0).
    ListenerId listen(std::string type, Listener fn);
    /// Removes one listener; false when it was not registered here.
    bool unlisten(ListenerId id);
    /// Removes every listener of `type`.
    void unlistenAll(std::string_view type);
    bool hasListener(std::string_view type) const;

    /// Calls this object's own listeners for `e.type` (no bubbling). A listener may destroy
    /// this object: nothing here touches it after the last call.
    void notify(Event& e);

private:
    struct Entry {
        ListenerId id;
        std::string type;
        std::shared_ptr<Listener> fn;
        std::shared_ptr<bool> active;
    };
    std::vector<Entry> entries_;
};

} // namespace display
