/*
 * Turns one request's outcome into a response and decides whom the request acts for. The checks
 * write the refusal themselves when they fail, so a handler that gets false or nullopt has only to
 * return. The session is looked up from the cookie on first need and then kept, a miss included;
 * starting, ending or handing in a session overwrites that copy, so later checks in the same
 * request see the change. Each answer also records a short outcome text beside the response.
 */
#include "http/Context.h"

#include <arpa/inet.h>

#include <algorithm>

namespace orvessa::http {

using nlohmann::json;

void writeJson(httplib::Response& res, const json& body) {
    // Replace rather than throw on text that is not UTF-8 (the data is ours, but be safe).
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json; charset=utf-8");
}

// Walks the header one `;` piece at a time, and the first match wins. For "a=1; b=2" and name "b",
// the first piece ends at 3, the second starts at 5 after the blank, and "2" is returned.
std::string cookieValue(const std::string& header, const std::string& name) {
    std::size_t pos = 0;
    while (pos < header.size()) {
        std::size_t end = header.find(';', pos);
        if (end == std::string::npos) end = header.size();
        std::size_t start = header.find_first_not_of(' ', pos);
        if (start < end) {
            std::size_t eq = header.find('=', start);
            // Without `eq < end`, a piece that has no `=` would borrow the one of a later piece.
            if (eq != std::string::npos && eq < end && header.compare(start, eq - start, name) == 0)
                return header.substr(eq + 1, end - eq - 1);
        }
        pos = end + 1;
    }
    return {};
}

Context::Context(const httplib::Request& req, httplib::Response& res, store::Store& store, const Settings& settings)
    : req(req), res(res), store(store), settings(settings), vars(req) {}

// The body must be an object or null: setting a key on an array or a plain value throws.
void Context::answer(json body) {
    body["message"] = "1";
    writeJson(res, body);
    answered_ = true;
    outcome_ = "1";
}

// Leaves the HTTP status alone, so where nothing else set it a refusal goes out as 200 and only
// `message` marks it.
void Context::refuse(const std::string& cause) {
    writeJson(res, {{"message", "0"}, {"cause", cause}});
    answered_ = true;
    outcome_ = "0 " + cause;
}

void Context::answerOrRefuse(const store::Result<>& result) {
    if (result.ok())
        answer();
    else
        refuse(result.error());
}

void Context::answerPage(const std::string& html, int status) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(html, "text/html; charset=utf-8");
    answered_ = true;
    outcome_ = "page " + std::to_string(status);
}

bool Context::checked() {
    if (vars.ok()) return true;
    refuse(vars.cause());
    return false;
}

std::string Context::sessionToken() const { return cookieValue(req.get_header_value("Cookie"), kSessionCookie); }

const std::optional<store::SessionUser>& Context::session() {
    if (!sessionRead_) {
        // Set before the lookup, so a request without a live session is not looked up again by
        // each check.
        sessionRead_ = true;
        std::string token = sessionToken();
        if (!token.empty()) session_ = store.sessions.find(token);
    }
    return session_;
}

void Context::sessionFound(std::optional<store::SessionUser> user) {
    sessionRead_ = true;
    session_ = user;
}

bool Context::refuseLogin() {
    refuse(kLoginFirst);
    return false;
}

bool Context::asCustomer(std::int64_t customerId) {
    auto& s = session();
    // The role counts as well as the id, so a technician whose id equals this customer's is
    // refused.
    if (!s || s->role != store::Role::customer || s->id != customerId) return refuseLogin();
    return true;
}

bool Context::asTechnician(std::int64_t technicianId) {
    auto& s = session();
    if (!s || s->role != store::Role::technician || s->id != technicianId) return refuseLogin();
    return true;
}

std::optional<store::OrderOwner> Context::orderOfSessionUser(std::int64_t orderId) {
    if (!session()) {
        refuseLogin();
        return std::nullopt;
    }
    auto owner = store.orders.owner(orderId);
    if (!isSessionUsersOrder(owner)) return std::nullopt;
    return owner;
}

bool Context::isSessionUsersOrder(const std::optional<store::OrderOwner>& owner) {
    auto& s = session();
    if (!s) return refuseLogin();
    // An order with no technician yet matches no technician; the test also guards the dereference
    // after it.
    bool mine = owner && (s->role == store::Role::customer ? owner->customerId == s->id
                                                           : owner->technicianId && *owner->technicianId == s->id);
    // Someone else's order is answered as a missing one, so ids tell nothing of other orders.
    if (!mine) {
        refuse("订单不存在");
        return false;
    }
    return true;
}

// The qualifier is needed because the member hides the free function of the same name.
std::string Context::clientAddress() const { return http::clientAddress(req, settings.trustedProxies); }

bool isIpAddress(const std::string& s) {
    unsigned char buf[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, s.c_str(), buf) == 1 || ::inet_pton(AF_INET6, s.c_str(), buf) == 1;
}

// The peer is compared as text, so a proxy must be listed in the same spelling as `remote_addr`.
std::string clientAddress(const httplib::Request& req, const std::vector<std::string>& trustedProxies) {
    if (std::find(trustedProxies.begin(), trustedProxies.end(), req.remote_addr) == trustedProxies.end())
        return req.remote_addr;
    // The proxy appends the address it was reached from as the last entry of the last line.
    auto lines = req.headers.equal_range("X-Forwarded-For");
    if (lines.first == lines.second) return req.remote_addr;
    // Stepping back from the end is valid only because the empty range returned above.
    const std::string& line = std::prev(lines.second)->second;
    auto comma = line.rfind(',');
    std::string last = trimBlanks(comma == std::string::npos ? line : line.substr(comma + 1));
    return isIpAddress(last) ? last : req.remote_addr;
}

void Context::startSession(store::SessionUser user) {
    std::string token = store.sessions.create(user, settings.sessionLifetime, settings.sessionsPerUser);
    std::string cookie = std::string(kSessionCookie) + "=" + token +
                         "; Path=/; Max-Age=" + std::to_string(settings.sessionLifetime) +
                         "; HttpOnly; SameSite=Strict";
    if (settings.secureCookie) cookie += "; Secure";
    res.set_header("Set-Cookie", cookie);
    // The request that logs in now acts for the new user.
    session_ = user;
    sessionRead_ = true;
}

void Context::endSession() {
    // The token is its own proof: whoever holds it may end it, and ending an unknown or an
    // expired one changes nothing.
    if (auto token = sessionToken(); !token.empty()) store.sessions.remove(token);
    // Name and Path must match those of startSession, or the browser would keep the old cookie.
    std::string cookie = std::string(kSessionCookie) + "=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict";
    if (settings.secureCookie) cookie += "; Secure";
    res.set_header("Set-Cookie", cookie);
    session_.reset();
    // Stays true because the request still carries the old token, which session() would otherwise
    // look up.
    sessionRead_ = true;
}

} // namespace orvessa::http
