#pragma once
// What a route handler works with: the variables, the store, the session, and the answer.
// Handlers read their variables, check them, check who asks, call the store and answer:
//
//     auto cId = c.vars.id("cId");
//     auto paging = c.vars.paging(100);
//     if (!c.checked() || !c.asCustomer(cId)) return;
//     c.answer({{"pagination", c.store.addresses.ofCustomer(cId, paging)}});

#include "http/Settings.h"
#include "http/Vars.h"
#include "store/Store.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace orvessa::http {

// The refusal every user-scoped operation gives without the right session.
inline constexpr const char* kLoginFirst = "请先登录";
inline constexpr const char* kSessionCookie = "orvessa_session";

class Context {
public:
    Context(const httplib::Request& req, httplib::Response& res, store::Store& store, const Settings& settings);

    const httplib::Request& req;
    httplib::Response& res;
    store::Store& store;
    const Settings& settings;
    Vars vars;

    // Answers success: body gets `message` "1".
    void answer(nlohmann::json body = nlohmann::json::object());
    // Answers a refusal with `message` "0" and the cause.
    void refuse(const std::string& cause);
    // Refuses with the store's message.
    void refuse(const store::Error& error) { refuse(error.message); }
    // Answers success, or refuses with the store's error.
    void answerOrRefuse(const store::Result<>& result);
    // Answers an HTML page (the payment pages).
    void answerPage(const std::string& html, int status = 200);
    // Refuses with the variables' cause unless they were all fine.
    bool checked();

    // The logged-in user, if the request carries a live session.
    const std::optional<store::SessionUser>& session();
    // The session cookie's value as the request carries it ("" without one), not yet checked.
    std::string sessionToken() const;
    // The session as a read of the route's own found it (with SessionStore::withSession), so
    // session() and the checks below do not read it again.
    void sessionFound(std::optional<store::SessionUser> user);
    // True when the session is this customer's / technician's; otherwise refuses "请先登录".
    bool asCustomer(std::int64_t customerId);
    bool asTechnician(std::int64_t technicianId);
    // The order when the session is its customer's or its technician's; otherwise refuses
    // ("请先登录" without a session, "订单不存在" for an unknown order and for another's).
    std::optional<store::OrderOwner> orderOfSessionUser(std::int64_t orderId);
    // The same check for an order read by the caller (nullopt when missing).
    bool isSessionUsersOrder(const std::optional<store::OrderOwner>& owner);

    // Starts a session for the user and sets the cookie.
    void startSession(store::SessionUser user);
    // Ends the session the request carries, if any, and clears the cookie.
    void endSession();

    // The client's address for per-address limits (clientAddress below).
    std::string clientAddress() const;

    bool answered() const { return answered_; }
    const std::string& outcome() const { return outcome_; }

private:
    bool refuseLogin();

    bool sessionRead_ = false;
    std::optional<store::SessionUser> session_;
    bool answered_ = false;
    std::string outcome_;
};

// The value of one cookie in a Cookie header, "" when absent.
std::string cookieValue(const std::string& header, const std::string& name);

void writeJson(httplib::Response& res, const nlohmann::json& body);

// The address a request came from: the connection's peer, unless that peer is one of the
// trusted proxies; then the last address in X-Forwarded-For, the one that proxy appended (what
// comes before it can be made up by the client; one proxy's hop only, since on one machine the
// clients share the proxy's own address). An unusable entry falls back to the peer.
std::string clientAddress(const httplib::Request& req, const std::vector<std::string>& trustedProxies);
// An IPv4 or IPv6 address in text.
bool isIpAddress(const std::string& s);

} // namespace orvessa::http
