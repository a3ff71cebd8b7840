/*
 * Keeps logins as rows found by the digest of their token, each with an expiry time, and builds
 * the SQL by which other stores check a session within their own statement. One live condition
 * serves both the lookup here and those fragments. withSession gives an open WHERE clause that
 * sessionOf can narrow to one user, and sessionAt then reads the session from the row.
 */
#include "store/SessionStore.h"

#include "util/Secrets.h"

#include <algorithm>

namespace orvessa::store {

const char* roleName(Role r) { return r == Role::customer ? "customer" : "technician"; }

std::string SessionStore::create(SessionUser user, util::CivilSeconds lifetime, int maxPerUser) {
    std::string token = util::newToken();
    std::string digest = util::tokenDigest(token);
    auto now = clock_();
    // The insert comes first, so the new login counts among the newest. With maxPerUser 5 the
    // offset is 4: rows older than the fifth newest go. With fewer rows the subquery is NULL and
    // nothing is deleted. A cap below 1 acts as 1.
    db_.write([&](Connection& c) {
        c.prepare("INSERT INTO session (token_hash, user_kind, user_id, created_at, expires_at) VALUES (?, ?, ?, ?, ?)")
            .bindBlob(1, digest.data(), digest.size())
            .bind(2, roleName(user.role))
            .bind(3, user.id)
            .bind(4, now)
            .bind(5, now + lifetime)
            .run();
        // Logins that are never logged out would pile up without end: those older than the
        // user's newest `maxPerUser` end. Logins of one second count as one, so a burst within a
        // second may pass the cap until the next login; which of them is older is not known.
        c.prepare(
             "DELETE FROM session WHERE user_kind = ?1 AND user_id = ?2 AND created_at < "
             "(SELECT created_at FROM session WHERE user_kind = ?1 AND user_id = ?2 "
             "ORDER BY created_at DESC LIMIT 1 OFFSET ?3)")
            .bind(1, roleName(user.role))
            .bind(2, user.id)
            .bind(3, static_cast<std::int64_t>(std::max(maxPerUser, 1) - 1))
            .run();
    });
    return token;
}

namespace {

// A session whose expires_at equals now is already over, which matches the <= in purgeExpired.
std::string live(const char* digest, const char* now, const std::string& table = "") {
    return table + "token_hash = " + digest + " AND " + table + "expires_at > " + now;
}

} // namespace

std::string SessionStore::customerOfSession(const char* digest, const char* now) {
    return "(SELECT user_id FROM session WHERE user_kind = 'customer' AND " + live(digest, now) + ")";
}

// leftJoins must end in a space, since WHERE is appended directly. The session columns come last,
// so sessionAt takes the number of `columns` as its index.
std::string SessionStore::withSession(const std::string& columns, const std::string& leftJoins, const char* digest,
                                      const char* now) {
    return "SELECT " + columns + ", s.user_kind, s.user_id FROM session s " + leftJoins + "WHERE " +
           live(digest, now, "s.");
}

// `id` is pasted into the SQL, so it must be a parameter name such as ?1, not a value.
std::string SessionStore::sessionOf(Role role, const char* id) {
    return std::string(" AND s.user_kind = '") + roleName(role) + "' AND s.user_id = " + id;
}

// A malformed token is turned away here, before a connection is taken.
std::optional<std::string> SessionStore::digestOf(const std::string& token) {
    if (!util::looksLikeToken(token)) return std::nullopt;
    return util::tokenDigest(token);
}

SessionUser SessionStore::sessionAt(const Statement& st, int column) {
    return SessionUser{st.text(column) == "customer" ? Role::customer : Role::technician, st.integer(column + 1)};
}

std::optional<SessionUser> SessionStore::find(const std::string& token) {
    auto digest = digestOf(token);
    if (!digest) return std::nullopt;
    auto c = db_.acquire();
    static const std::string sql = "SELECT user_kind, user_id FROM session WHERE " + live("?", "?");
    auto st = c->prepare(sql);
    st.bindBlob(1, digest->data(), digest->size()).bind(2, clock_());
    if (!st.step()) return std::nullopt;
    return sessionAt(st, 0);
}

void SessionStore::remove(const std::string& token) {
    std::string digest = util::tokenDigest(token);
    db_.write([&](Connection& c) {
        c.prepare("DELETE FROM session WHERE token_hash = ?").bindBlob(1, digest.data(), digest.size()).run();
    });
}

void SessionStore::removeAllOf(SessionUser user) {
    db_.write([&](Connection& c) {
        c.prepare("DELETE FROM session WHERE user_kind = ? AND user_id = ?").with(roleName(user.role), user.id).run();
    });
}

int SessionStore::purgeExpired() {
    return db_.write([&](Connection& c) {
        c.prepare("DELETE FROM session WHERE expires_at <= ?").with(clock_()).run();
        return c.changes();
    });
}

} // namespace orvessa::store
