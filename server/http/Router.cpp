/*
 * Keeps compiled path patterns per method in the order they were added and gives the handler of
 * the first whole-path match, or else names the methods that would have matched.
 */
#include "http/Router.h"

namespace orvessa::http {

void Router::Get(const std::string& pattern, Handler handler) {
    get_.push_back({std::regex(pattern), std::move(handler)});
}

void Router::Post(const std::string& pattern, Handler handler) {
    post_.push_back({std::regex(pattern), std::move(handler)});
}

const Router::Handler* Router::match(const std::vector<Route>& routes, httplib::Request& req) {
    for (const auto& r : routes)
        if (std::regex_match(req.path, req.matches, r.pattern)) return &r.handler;
    return nullptr;
}

const Router::Handler* Router::find(httplib::Request& req, std::string& allow) const {
    allow.clear();
    bool get = req.method == "GET" || req.method == "HEAD";
    if (get || req.method == "POST") {
        if (const Handler* h = match(get ? get_ : post_, req)) return h;
    }
    // Another method may have the path: 405 with the methods it has, rather than 404.
    if (!get && match(get_, req)) allow = "GET, HEAD";
    if (req.method != "POST" && match(post_, req)) allow += allow.empty() ? "POST" : ", POST";
    // The probes for allow may have left another method's groups here, so a request without a
    // handler goes on with none.
    req.matches = httplib::Match();
    return nullptr;
}

} // namespace orvessa::http
