/*
 * Turns the logged-in person's paid orders that have not started into timed notifications.
 * refresh() requests the orders, ordersCom() replaces the stored list, and check() shows what is
 * due, records it and sets a timer that calls check() again. The owner string ties the list to a
 * session, so a late answer or a timer left from another login shows nothing. The recorded keys
 * pass between runs through load() and save().
 */
#include "app/manager/Reminders.h"

#include <algorithm>
#include <sstream>

#include "app/Services.h"
#include "app/data/Globe.h"
#include "app/kit/Session.h"
#include "app/manager/Api.h"
#include "app/records/Records.h"
#include "platform/Notifier.h"
#include "platform/Storage.h"

namespace app {

namespace {

// Keys end in "@START-LEADh": the start, in local minutes.
std::optional<std::int64_t> startOfKey(const std::string& key) {
    // The last '@' and the last '-' are used, so both signs may also occur earlier in the key: one
    // ending in "@29000000-2h" gives 29000000. A key without a readable number gives nothing.
    const auto at = key.rfind('@'), dash = key.rfind('-');
    if (at == std::string::npos || dash == std::string::npos || dash < at) return std::nullopt;
    try {
        return std::stoll(key.substr(at + 1, dash - at - 1));
    } catch (...) { return std::nullopt; }
}

// Whose session it is: the logged-in record's id under its role.
std::string sessionOwner() {
    // With the role in front, a customer and a technician with the same id count as different
    // owners.
    if (!Session::loggedIn()) return {};
    return Globe::USER_TYPE + ":" + rec::text(Globe::USER_OBJ, "id");
}

} // namespace

Reminders::Reminders() {
    name = "myReminders";
    visible = false;
    backable = false;
    clientBol = false;
}

void Reminders::init() {
    // The recorded keys must be in done_ before the first check(), or reminders from an earlier
    // run could be shown again.
    load();
    listenRoot(Globe::SESSION_START, [this](display::Event&) { refresh(); });
    listenRoot(Globe::ORDER_REFRESH, [this](display::Event&) { refresh(); });
    refresh();
}

void Reminders::refresh() {
    const auto owner = sessionOwner();
    if (owner.empty()) return check();
    const bool technician = Globe::USER_TYPE == "technician";
    const auto id = rec::text(Globe::USER_OBJ, "id");
    // The paid orders that have not started.
    const char* op =
        technician ? api::orderform_pageQueryByTechnicianAndState : api::orderform_pageQueryByCustomerAndState;
    urlLoad(op, {{"page", "1"}, {"rows", "100"}, {technician ? "tId" : "cId", id}, {"state", "-1"}},
            [this, owner](const Json& answer) { ordersCom(answer, owner); }, {}, {.loading = false});
}

void Reminders::ordersCom(const Json& answer, const std::string& owner) {
    // A list read for a session that has ended since, or that failed, changes nothing.
    if (!rec::ok(answer) || owner != sessionOwner()) return;
    owner_ = owner;
    role_ = Globe::USER_TYPE == "technician" ? reminders::Role::technician : reminders::Role::customer;
    orders_.clear();
    for (const auto& o : rec::parseList<rec::Order>(rec::rows(answer))) {
        if (!o.is(rec::OrderState::notStarted)) continue;
        auto start = LocalTime::parse(o.start);
        if (!start) continue;
        auto placed = LocalTime::parse(o.created);
        reminders::Booked b;
        b.id = o.id;
        b.start = start->minutes();
        b.placed = placed ? placed->minutes() : 0;
        b.title = o.projectName.empty() ? "上门服务" : o.projectName;
        if (role_ == reminders::Role::customer)
            b.with = o.technician && !o.technician->name.empty() ? "美疗师" + o.technician->name : "";
        else
            b.with = "顾客" + o.name + "，地址：" + o.addr;
        orders_.push_back(std::move(b));
    }
    check();
}

void Reminders::check() {
    cancelTimer(timer_);
    next_.reset();
    // Nothing for an account that has logged out (or for another that logged in since).
    if (owner_.empty() || owner_ != sessionOwner()) {
        orders_.clear();
        return;
    }
    const auto now = localNow().minutes();
    auto due = reminders::due(reminders::plan(orders_, role_), orders_, now, done_);
    auto* notifier = services().notifier;
    for (const auto& r : due.now)
        if (notifier) notifier->notify(r.title, r.body);
    if (!due.done.empty()) {
        done_.insert(due.done.begin(), due.done.end());
        save();
    }
    next_ = due.next;
    // At least one minute is waited: a reminder 3 minutes off gives 180,000 ms, and one at or
    // before now gives 60,000 ms instead of a timer that fires at once over and over.
    if (next_) timer_ = timeout(std::max<std::int64_t>(1, *next_ - now) * 60'000, [this] { check(); });
}

void Reminders::load() {
    auto* storage = services().storage;
    if (!storage) return;
    auto bytes = storage->readFile(FILE);
    if (!bytes) return;
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) done_.insert(line);
}

void Reminders::save() const {
    auto* storage = services().storage;
    if (!storage) return;
    // Keys of services more than a day past are of no more use.
    const auto now = localNow().minutes();
    std::string text;
    for (const auto& key : done_) {
        auto start = startOfKey(key);
        // 1440 minutes is a day: with now at 30000000, a start before 29998560 is left out. A key
        // whose start cannot be read is kept. Only the file is trimmed, as done_ stays unchanged
        // here.
        if (start && *start < now - 1440) continue;
        text += key + "\n";
    }
    storage->writeFile(FILE, text);
}

} // namespace app
