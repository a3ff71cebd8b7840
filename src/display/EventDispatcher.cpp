#include "display/EventDispatcher.h"

#include <algorithm>
#include <atomic>

namespace display {

namespace {
std::atomic<ListenerId> nextId{1};
}

EventDispatcher::~EventDispatcher() {
    for (auto& e : entries_) *e.active = false;
}

ListenerId EventDispatcher::listen(std::string type, Listener fn) {
    ListenerId id = nextId++;
    entries_.push_back({id, std::move(type), std::make_shared<Listener>(std::move(fn)), std::make_shared<bool>(true)});
    return id;
}

bool EventDispatcher::unlisten(ListenerId id) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    if (it == entries_.end()) return false;
    *it->active = false;
    entries_.erase(it);
    return true;
}

void EventDispatcher::unlistenAll(std::string_view type) {
    for (auto& e : entries_)
        if (e.type == type) *e.active = false;
    std::erase_if(entries_, [&](const Entry& e) { return e.type == type; });
}

bool EventDispatcher::hasListener(std::string_view type) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.type == type; });
}

void EventDispatcher::notify(Event& e) {
    // Snapshot first: listeners may add or remove listeners, or destroy this object. The shared
    // `active` flags tell which of the snapshot are still registered without touching `this`.
    std::vector<std::pair<std::shared_ptr<Listener>, std::shared_ptr<bool>>> calls;
    for (auto& entry : entries_)
        if (entry.type == e.type) calls.emplace_back(entry.fn, entry.active);
    for (auto& [fn, active] : calls) {
        if (!*active) continue;
        (*fn)(e);
    }
}

} // namespace display
