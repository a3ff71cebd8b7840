/*
 * Runs a booking server on a thread of the test process and sends it real HTTP requests over
 * loopback. The constructor returns once the server is running, so requests can follow at once. No
 * session is kept here: callers pass the cookie that login returns.
 */
#include "FlowServer.h"

namespace orvessa::testing {

FlowServer::FlowServer(const std::function<void(http::Settings&)>& tune) {
    settings_.mediaDir = (base_.dir() / "media").string();
    settings_.threads = 64;
    settings_.passwordCost = util::PasswordCost::minimum();
    settings_.simulatedPayments = true;
    // Comes after the defaults and before the server is built, so a test's own values win.
    if (tune) tune(settings_);
    server_ = std::make_unique<BookingServer>(base_.store(), settings_);
    // Port 0 lets the system pick a free port; bind returns the one chosen.
    port_ = server_->bind("127.0.0.1", 0);
    thread_ = std::thread([this] { server_->serve(); });
    while (!server_->running()) std::this_thread::yield();
}

FlowServer::~FlowServer() {
    // Must precede join, which waits for serve to return; destroying a still joinable thread would
    // terminate the process.
    server_->stop();
    thread_.join();
}

Answer FlowServer::getPath(const std::string& path, const std::string& cookie, const httplib::Headers& extra) {
    return getOn(port_, path, cookie, extra);
}

Answer FlowServer::get(const std::string& operation, const Vars& vars, const std::string& cookie) {
    return getPath(operationPath(operation, vars), cookie);
}

Answer FlowServer::post(const std::string& pathAndQuery, const std::string& body, const std::string& cookie) {
    httplib::Client client("127.0.0.1", port_);
    httplib::Headers headers;
    if (!cookie.empty()) headers.emplace("Cookie", cookie);
    return toAnswer(client.Post("/massagist/" + pathAndQuery, headers, body, "application/octet-stream"));
}

std::string FlowServer::login(const std::string& phone, const std::string& password) {
    return sessionOf(get("customer_login.action", {{"phoneNum", phone}, {"password", password}}));
}

std::string FlowServer::orderState(std::int64_t orderId, const std::string& cookie) {
    auto a = get("orderform_findById", {{"id", str(orderId)}}, cookie);
    // Any message but "1" gives "?", so a refused lookup shows as a mismatched state.
    return a.body.value("message", "") == "1" ? a.body["orderform"]["state"].get<std::string>() : "?";
}

json FlowServer::balance(const std::string& phone, const std::string& password) {
    // The login answer carries the balance; the look's own session ends at once, so looking
    // often never pushes the test's own session out.
    auto a = get("customer_login.action", {{"phoneNum", phone}, {"password", password}});
    get("customer_logout", {}, sessionOf(a));
    return a.body["customer"]["balance"];
}

} // namespace orvessa::testing
