#pragma once
// The server's table of routes: a pattern of the path per method, each with its handler. The
// front hands each parsed request over as an httplib::Request, so handlers keep cpp-httplib's
// request and answer types.

#include <httplib.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace orvessa::http {

class Router {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // The whole path must match the pattern; its groups reach the handler as req.matches.
    void Get(const std::string& pattern, Handler handler);
    void Post(const std::string& pattern, Handler handler);

    // The handler of the request's method and path (HEAD takes GET's), its groups put into
    // req.matches; nullptr when there is none, allow then telling the methods the path has
    // ("" when it has none: not found).
    const Handler* find(httplib::Request& req, std::string& allow) const;

private:
    struct Route {
        std::regex pattern;
        Handler handler;
    };
    static const Handler* match(const std::vector<Route>& routes, httplib::Request& req);
    std::vector<Route> get_, post_;
};

} // namespace orvessa::http
