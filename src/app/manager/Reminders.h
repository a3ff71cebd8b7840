#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/data/ReminderPlan.h"
#include "app/kit/MySprite.h"

namespace app {

/// Reminds the logged-in person of his paid orders that have not started, through the
/// platform's notifier: a customer 24 and 2 hours before the start, a technician 2 hours
/// before. It reads the orders when someone logs in and whenever an order changed (paid,
/// cancelled, moved), shows what is due and waits for the next; what it has shown is kept in
/// the storage folder, so a reminder whose time passed while the app was closed shows at the
/// next start, once. Nothing is shown for an account that has logged out. Invisible; lives on
/// the root for the whole run.
class Reminders : public MySprite {
public:
    /// The reminders shown (and passed over), one key a line, in the storage folder.
    static constexpr const char* FILE = "reminders.txt";

    Reminders();

    void init() override;
    /// Reads the logged-in person's paid orders again, then checks.
    void refresh();
    /// Shows what is due now and waits for the next reminder.
    void check();
    /// When the next reminder falls (local minutes), while one is waited for.
    std::optional<std::int64_t> next() const { return next_; }

private:
    void ordersCom(const Json& answer, const std::string& owner);
    void load();
    void save() const;

    reminders::Role role_ = reminders::Role::customer;
    std::string owner_;
    std::vector<reminders::Booked> orders_;
    std::set<std::string> done_;
    std::optional<std::int64_t> next_;
    display::TimerId timer_ = 0;
};

} // namespace app
