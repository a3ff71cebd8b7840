#pragma once
// The HTTP service: the operation table under /massagist/, media files, the location
// stand-ins, request logging and the catch-all that turns any failure into a JSON refusal.

#include "http/AnswerCache.h"
#include "http/Api.h"
#include "http/Front.h"
#include "http/Router.h"
#include "http/Settings.h"
#include "http/SharedFiles.h"
#include "store/Store.h"
#include "util/MediaPath.h"

#include <httplib.h>

#include <string>

namespace orvessa {

class BookingServer {
public:
    BookingServer(store::Store& store, http::Settings settings);

    // Binds host:port (port 0 picks a free one); returns the bound port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); returns false when it could not.
    bool serve();
    void stop();
    bool running() const { return front_.running(); }
    // Open connections (the front's count).
    std::size_t connections() const { return front_.connections(); }
    // Bytes the front holds for request bodies being read.
    std::size_t bufferedBodyBytes() const { return front_.bufferedBodyBytes(); }

    // The operation table, for extensions that add operations before serve().
    http::Api& api() { return api_; }

private:
    // One request, from routing to its log line.
    void handle(httplib::Request& req, httplib::Response& res);
    void dispatch(const httplib::Request& req, httplib::Response& res, bool post);
    void media(const std::string& path, httplib::Response& res);
    // How large a body the request whose head this is may send.
    std::size_t bodyAllowance(const http::RequestHead& head);

    store::Store& store_;
    http::Settings settings_;
    http::Api api_;
    http::AnswerCache catalogue_;
    http::SharedFiles files_;
    http::Router routes_;
    http::Front front_;
};

} // namespace orvessa
