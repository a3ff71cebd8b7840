#pragma once
// Counts failed tries (wrong passwords, wrong coupon codes) per subject and locks a subject out
// for a while after too many. Kept in the database, so every server instance sees the same
// counts.

#include "store/Database.h"
#include "util/DateTime.h"

#include <string>

namespace orvessa::store {

struct ThrottleRule {
    int limit = 5; // failures within the window that lock
    util::CivilSeconds window = 15 * util::kMinute;
    util::CivilSeconds lockout = 15 * util::kMinute;
    // Instead of one lockout: from the limit on, each failure holds the subject for a pause that
    // doubles from one second up to lockout, and the count goes on until the window ends.
    bool growing = false;
};

class ThrottleStore {
public:
    ThrottleStore(Database& db, util::Clock clock) : db_(db), clock_(std::move(clock)) {}

    bool locked(const std::string& scope, const std::string& subject);
    // Seconds until the subject is free again; 0 when it is.
    util::CivilSeconds lockedFor(const std::string& scope, const std::string& subject);
    // Counts one failure; the one that reaches the limit starts the lockout.
    void fail(const std::string& scope, const std::string& subject, const ThrottleRule& rule);
    void clear(const std::string& scope, const std::string& subject);

private:
    Database& db_;
    util::Clock clock_;
};

} // namespace orvessa::store
