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
    // The user keeps at most `maxPerUser` sessions: older ones end (those of one second count
    // as one).
    std::string create(SessionUser user, util::CivilSeconds lifetime, int maxPerUser = 5);
    std::optional<SessionUser> find(const std::string& token);
    // The digest a session is kept under; none for a value that cannot be a token.
    static std::optional<std::string> digestOf(const std::string& token);
    // SQL that reads `columns` over `leftJoins` (left joins only, the first joined to the session
    // row as `s`) beside the live session whose token digest is the parameter `digest` at `now`:
    // no row without that session; otherwise `columns`, NULL where the joins found nothing,
    // then the session's two. A read that needs the session stays one statement (one round trip
    // on PostgreSQL).
    static std::string withSession(const std::string& columns, const std::string& leftJoins, const char* digest,
                                   const char* now);
    // The condition, after withSession's, that the session is the one of the user whose kind
    // is `role` and whose id is the parameter `id`.
    static std::string sessionOf(Role role, const char* id);
    // The session of a row whose session columns start at `column`.
    static SessionUser sessionAt(const Statement& st, int column);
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
