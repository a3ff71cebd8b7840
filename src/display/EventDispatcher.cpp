/*
 * Stores an object's listeners in a shared table and delivers events to them. The dispatcher holds
 * the table, while a Subscription keeps a weak pointer and an id, so dropping one either removes
 * its entry or finds the table gone. Delivery runs over a copied list, and the shared flag of an
 * entry tells whether it is still registered.
 */
#include "display/EventDispatcher.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace display {

namespace {
// Counting starts at 1 because id 0 marks an empty Subscription; the counter serves all
// dispatchers and is atomic, so ids stay distinct across threads.
std::atomic<ListenerId> nextId{1};
}

/// The listeners of one dispatcher. Subscriptions hold it weakly, so they can tell whether
/// their dispatcher still exists.
class ListenerTable {
public:
    struct Entry {
        ListenerId id;
        std::string type;
        std::shared_ptr<Listener> fn;
        std::shared_ptr<bool> active;
    };

    // When a listener destroys the dispatcher during delivery, clearing the flags here stops the
    // calls still left in notify's snapshot.
    ~ListenerTable() {
        for (auto& e : entries) *e.active = false;
    }

    bool remove(ListenerId id) {
        auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.id == id; });
        if (it == entries.end()) return false;
        *it->active = false;
        entries.erase(it);
        return true;
    }

    bool contains(ListenerId id) const {
        return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.id == id; });
    }

    std::vector<Entry> entries;
};

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // Without this, the listener held so far would stay registered with no handle left to
        // remove it.
        reset();
        table_ = std::move(other.table_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void Subscription::reset() {
    if (id_ != 0)
        if (auto table = table_.lock()) table->remove(id_);
    table_.reset();
    id_ = 0;
}

bool Subscription::active() const {
    auto table = table_.lock();
    return table && id_ != 0 && table->contains(id_);
}

EventDispatcher::EventDispatcher() : table_(std::make_shared<ListenerTable>()) {}

EventDispatcher::~EventDispatcher() = default;

Subscription EventDispatcher::listen(std::string type, Listener fn) {
    return Subscription(table_, addListener(std::move(type), std::move(fn)));
}

ListenerId EventDispatcher::addListener(std::string type, Listener fn) {
    ListenerId id = nextId++;
    table_->entries.push_back(
        {id, std::move(type), std::make_shared<Listener>(std::move(fn)), std::make_shared<bool>(true)});
    return id;
}

bool EventDispatcher::unlisten(ListenerId id) { return table_->remove(id); }

bool EventDispatcher::hasListener(std::string_view type) const {
    const auto& entries = table_->entries;
    return std::any_of(entries.begin(), entries.end(), [&](const ListenerTable::Entry& e) { return e.type == type; });
}

void EventDispatcher::notify(Event& e) {
    // Snapshot first: listeners may add or remove listeners, or destroy this object. The shared
    // `active` flags tell which of the snapshot are still registered without touching `this`.
    std::vector<std::pair<std::shared_ptr<Listener>, std::shared_ptr<bool>>> calls;
    for (auto& entry : table_->entries)
        if (entry.type == e.type) calls.emplace_back(entry.fn, entry.active);
    // With listeners A, B and C, if A removes B, B's flag is false when its turn comes, so A and C
    // run. propagationStopped is not consulted here: stopping does not skip this object's later
    // listeners.
    for (auto& [fn, active] : calls) {
        if (!*active) continue;
        (*fn)(e);
    }
}

} // namespace display
