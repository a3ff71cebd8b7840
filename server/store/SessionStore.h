#pragma once

#include "store/Database.h"
#include "store/Paging.h"
#include "util/DateTime.h"

#include <optional>
#include <string>

namespace orvessa::store {

class SessionStore {
public:
    SessionStore(Database& db, util::Clock clock) : db_(db), clock_(std::move(clock)) {}

    // Starts a session and returns its token (the only place the token exists in the clear).
    std::string create(SessionUser user, util::CivilSeconds lifetime);
    std::optional<SessionUser> find(const std::string& token);
    // SQL for the id of the customer whose live session has the token digest `digest` at
    // `now` (parameter names), NULL when there is none: for a write that checks the session in
    // its own transaction.
    static std::string customerOfSession(const char* digest, const char* now);
    void remove(const std::string& token);
    // Ends every session of a user (after a password change).
    void removeAllOf(SessionUser user);
    int purgeExpired();

private:
    Database& db_;
    util::Clock clock_;
};

} // namespace orvessa::store
