/*
 * Keeps one row per scope and subject with the start of its counting window, its failures and the
 * end of its lock. A failure reads and rewrites that row in one write transaction, and the lock
 * queries merely compare its end with the clock.
 */
#include "store/ThrottleStore.h"

#include <algorithm>

namespace orvessa::store {

bool ThrottleStore::locked(const std::string& scope, const std::string& subject) {
    return lockedFor(scope, subject) > 0;
}

// The query finds only locks that end after now, so a result from a row is at least 1.
util::CivilSeconds ThrottleStore::lockedFor(const std::string& scope, const std::string& subject) {
    auto now = clock_();
    auto c = db_.acquire();
    auto st = c->prepare("SELECT locked_until FROM throttle WHERE scope = ? AND subject = ? AND locked_until > ?");
    st.with(scope, subject, now);
    return st.step() ? st.integer(0) - now : 0;
}

void ThrottleStore::fail(const std::string& scope, const std::string& subject, const ThrottleRule& rule) {
    auto now = clock_();
    db_.write([&](Connection& c) {
        util::CivilSeconds start = now, lockedUntil = 0;
        int failures = 1;
        {
            auto st =
                c.prepare("SELECT window_start, failures, locked_until FROM throttle WHERE scope = ? AND subject = ?");
            st.with(scope, subject);
            if (st.step()) {
                lockedUntil = st.integer(2);
                // Within the window the count goes on from its first failure; otherwise this
                // failure opens a new window with count 1.
                if (st.integer(0) > now - rule.window) {
                    start = st.integer(0);
                    failures = static_cast<int>(st.integer(1)) + 1;
                }
            }
        }
        if (rule.growing && failures >= rule.limit) {
            // With a limit of 5, the fifth failure pauses 1 second, the sixth 2 and the eighth 8.
            // The loop stops once the pause reaches lockout, so a high count cannot overflow it.
            util::CivilSeconds pause = 1;
            for (int i = rule.limit; i < failures && pause < rule.lockout; ++i) pause *= 2;
            lockedUntil = now + std::min(pause, rule.lockout);
        } else if (failures >= rule.limit) {
            // Locked; counting starts afresh when the lockout ends.
            lockedUntil = now + rule.lockout;
            failures = 0;
            start = lockedUntil;
        }
        c.prepare(
             "INSERT INTO throttle (scope, subject, window_start, failures, locked_until) VALUES (?1, ?2, ?3, ?4, ?5) "
             "ON CONFLICT (scope, subject) DO UPDATE SET window_start = ?3, failures = ?4, locked_until = ?5")
            .with(scope, subject, start, failures, lockedUntil)
            .run();
        // Rows of subjects that stopped trying long ago go.
        c.prepare("DELETE FROM throttle WHERE window_start < ? AND locked_until < ?").with(now - util::kDay, now).run();
    });
}

// A lock still running stays; the row goes only once its lock has ended.
void ThrottleStore::clear(const std::string& scope, const std::string& subject) {
    db_.write([&](Connection& c) {
        c.prepare("DELETE FROM throttle WHERE scope = ? AND subject = ? AND locked_until <= ?")
            .with(scope, subject, clock_())
            .run();
    });
}

} // namespace orvessa::store
