#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace app::reminders {

/// A paid order that has not started, as the reminders need it. Times are minutes of the
/// local calendar since 1970 (LocalTime::minutes).
struct Booked {
    std::string id;
    std::int64_t start = 0;
    /// When the order was placed; a reminder whose time lies before it is never shown (a
    /// booking three hours ahead has no day-before reminder).
    std::int64_t placed = 0;
    std::string title; // the project, "中式推拿"
    std::string with;  // who comes or whom he visits, and where
};

/// The customer hears 24 and 2 hours before; a technician 2 hours before.
enum class Role { customer, technician };

struct Reminder {
    /// Names the order, its start and the lead: a moved order's reminders are new ones.
    std::string key;
    std::int64_t at = 0;
    std::string orderId;
    std::string title, body;
};

/// Every reminder of `orders` for `role`, earliest first.
std::vector<Reminder> plan(const std::vector<Booked>& orders, Role role);

struct Due {
    /// To show now: for each order at most its latest reminder whose time has come (the
    /// others of the order are passed over with it).
    std::vector<Reminder> now;
    /// Keys to remember as done: those shown and those passed over.
    std::vector<std::string> done;
    /// When the next reminder falls, if any.
    std::optional<std::int64_t> next;
};

/// What is due at `now` of `all`, given the keys already done. A reminder is due from its time
/// until the order's start; one whose time passed while the app was closed is due at its next
/// start.
Due due(const std::vector<Reminder>& all, const std::vector<Booked>& orders, std::int64_t now,
        const std::set<std::string>& done);

/// "2026-03-09 14:00" for minutes of the local calendar.
std::string wallClock(std::int64_t minutes);

} // namespace app::reminders
