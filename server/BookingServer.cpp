/*
 * Answers the booking service's HTTP requests and logs how each handled one ended. front_ asks
 * bodyAllowance() how much body a head may bring and passes requests to handle(), which picks a
 * route; operation routes lead to dispatch(), which returns a kept catalogue answer, runs the
 * operation's handler or turns to media(). On the way the code leaves a short outcome in a
 * thread-local trace, which handle() clears first and logs last. Exceptions from routes and
 * handlers become JSON refusals.
 */
#include "BookingServer.h"

#include "http/Context.h"
#include "routes/Routes.h"
#include "util/Secrets.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace orvessa {

using nlohmann::json;

namespace {

// What the current request did, for its log line (requests run on one thread each).
struct RequestTrace {
    std::chrono::steady_clock::time_point start;
    std::string outcome;
};
// Threads are reused between requests, so handle() must reset this before routing or a log line
// could show the previous request's outcome.
thread_local RequestTrace trace;

constexpr std::size_t kMaxParams = 32;
constexpr const char* kBusy = "服务器忙，请稍后再试";
// Longer catalogue queries are answered but not kept, so odd queries cannot fill the memory.
constexpr std::size_t kMaxKeptKey = 1024;

// Each name and value with its length in front, so no two different queries read the same.
std::string catalogueKey(const std::string& operation, const httplib::Params& params) {
    // A query of page=2 on operation "list" gives "list", a line feed, then "4:page1:2". Params is
    // ordered by name, so the same differently named parameters share a key whatever order they
    // came in.
    std::string key = operation;
    for (const auto& [name, value] : params)
        key += '\n' + std::to_string(name.size()) + ':' + name + std::to_string(value.size()) + ':' + value;
    return key;
}

// Leaves the HTTP status alone: a caller that wants something other than 200 sets it itself, and
// clients read the refusal from message "0".
void refuse(httplib::Response& res, const std::string& cause) {
    http::writeJson(res, {{"message", "0"}, {"cause", cause}});
    trace.outcome = "0 " + cause;
}

} // namespace

// Copies plain limits only; bodyAllowance needs the server's sessions, so the constructor adds it.
// One setting, pauseTimeout, bounds both a stalled body and a stalled write.
http::FrontLimits frontLimits(const http::Settings& s) {
    http::FrontLimits l;
    l.maxHeadBytes = s.maxHeadBytes;
    l.maxHeaderLines = s.maxHeaderLines;
    l.maxBodyBytes = s.maxBodyBytes;
    l.smallBodyBytes = s.smallBodyBytes;
    l.maxBufferedBodyBytes = s.maxBufferedBodyBytes;
    l.headTimeout = s.headTimeout;
    l.bodyIdleTimeout = s.pauseTimeout;
    l.bodyTimeout = s.bodyTimeout;
    l.writeTimeout = s.pauseTimeout;
    l.answerTimeout = s.answerTimeout;
    l.minTransferRate = s.minTransferRate;
    l.transferGrace = s.transferGrace;
    l.keepAliveTimeout = s.keepAliveTimeout;
    l.maxConnections = s.maxConnections;
    l.maxConnectionsPerAddress = s.maxConnectionsPerAddress;
    l.unlimitedAddresses = s.trustedProxies;
    l.workers = s.threads;
    return l;
}

// The one operation that takes a large body.
constexpr const char* kUploadPath = "/massagist/customer_uploadImg";

// Members are initialised in the order the class declares them, so settings_ is filled before
// catalogue_ and front_ read it. The parameter has been moved from by then, which is why they use
// the member. The callbacks hold this, and store is kept by reference, so both must outlive
// serving.
BookingServer::BookingServer(store::Store& store, http::Settings settings)
    : store_(store),
      settings_(std::move(settings)),
      catalogue_(settings_.catalogueKeep),
      front_([this](httplib::Request& req, httplib::Response& res) { handle(req, res); },
             [this] {
                 auto l = frontLimits(settings_);
                 l.bodyAllowance = [this](const http::RequestHead& head) { return bodyAllowance(head); };
                 return l;
             }()) {
    routes::addAllRoutes(api_);
    util::limitConcurrentHashes(settings_.maxConcurrentHashes);

    routes_.Get("/healthz", [](const httplib::Request&, httplib::Response& res) {
        http::writeJson(res, {{"message", "1"}, {"status", "ok"}});
    });
    // For a load balancer: this instance takes requests and reaches its database.
    routes_.Get("/ready", [this](const httplib::Request&, httplib::Response& res) {
        bool ok = store_.db.ready();
        if (!ok) res.status = 503;
        http::writeJson(res, {{"message", ok ? "1" : "0"}, {"status", ok ? "ready" : "no database"}});
    });
    // The group after the prefix takes slashes too, so media paths arrive here along with
    // operation names, and dispatch() tells them apart.
    routes_.Get(R"(/massagist/(.*))",
                [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res, false); });
    routes_.Post(R"(/massagist/(.*))",
                 [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res, true); });
    routes::addLocationRoutes(routes_, store_);
    routes::addAdminRoutes(routes_, store_);
}

void BookingServer::handle(httplib::Request& req, httplib::Response& res) {
    trace.start = std::chrono::steady_clock::now();
    trace.outcome.clear();
    res.set_header("X-Content-Type-Options", "nosniff");
    try {
        std::string allow;
        // A null handler with a filled allow means the path exists under another method, which
        // separates 405 from 404.
        if (const auto* handler = routes_.find(req, allow)) {
            (*handler)(req, res);
        } else if (!allow.empty()) {
            res.status = 405;
            res.set_header("Allow", allow);
        } else {
            res.status = 404;
        }
    } catch (const std::exception& e) {
        spdlog::error("{} {} failed: {}", req.method, req.path, e.what());
        // Starting from a fresh response drops any headers or body the failed handler had already
        // set, so the nosniff header has to be added again.
        res = httplib::Response();
        res.set_header("X-Content-Type-Options", "nosniff");
        res.status = 200;
        refuse(res, kBusy);
    }
    // Refusals without a body of their own get the JSON one every client reads.
    if (res.status >= 400 && res.body.empty()) {
        // Only empty bodies are filled in, so a route that wrote its own error, such as the 503
        // from /ready, keeps it. The cause is chosen before statuses from 500 up are folded into
        // 503.
        const char* cause = res.status == 404   ? "没有这个操作"
                            : res.status == 405 ? "请求方式不正确"
                            : res.status == 413 ? "请求内容过大"
                            : res.status == 414 ? "请求地址过长"
                                                : "请求无效";
        if (res.status >= 500) res.status = 503;
        refuse(res, cause);
    }
    // httplib marks a status nobody set with -1; it is settled here so the log shows the number
    // 200.
    if (res.status == -1) res.status = 200;
    // The path only: queries carry passwords and codes, and headers carry the session cookie.
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - trace.start).count();
    spdlog::info("{} {} {} {} {:.2f}ms", req.method, req.path, res.status, trace.outcome.empty() ? "-" : trace.outcome,
                 ms);
}

void BookingServer::dispatch(const httplib::Request& req, httplib::Response& res, bool post) {
    std::string operation = req.matches.size() > 1 ? std::string(req.matches[1]) : std::string();
    const http::Handler* handler = post ? api_.findPost(operation) : api_.findGet(operation);
    if (!handler) {
        // An operation name wins over a file. Only a GET with a slash in it is tried as media; a
        // POST to the same path gets the 404 below.
        if (!post && operation.find('/') != std::string::npos) return media(operation, res);
        res.status = 404;
        return refuse(res, api_.knows(operation) ? "请求方式不正确" : "没有这个操作");
    }
    // Checked before the cache key is built, so its length is not driven up by endless parameters;
    // exactly 32 still pass.
    if (req.params.size() > kMaxParams) return refuse(res, "参数过多");
    // Stays empty unless this is a catalogue GET with the cache on; the store step at the end
    // relies on that to know whether to keep the answer.
    std::string key;
    if (!post && catalogue_.enabled() && api_.isCatalogue(operation)) {
        key = catalogueKey(operation, req.params);
        if (auto kept = catalogue_.find(key)) {
            // find() returned its own copy of the answer, so moving out of it leaves the cached
            // entry whole.
            res.set_content(std::move(kept->body), kept->contentType);
            trace.outcome = std::move(kept->outcome);
            return;
        }
    }
    http::Context c(req, res, store_, settings_);
    try {
        (*handler)(c);
    } catch (const std::exception& e) {
        spdlog::error("{} failed: {}", operation, e.what());
        res.status = 200;
        return refuse(res, kBusy);
    }
    // A handler that returns without answering counts as a failure. Leaving here also keeps the
    // busy refusal out of the catalogue cache, where later clients would be given it.
    if (!c.answered()) {
        c.refuse(kBusy);
        trace.outcome = c.outcome();
        return;
    }
    trace.outcome = c.outcome();
    // An unset status is 200.
    if (!key.empty() && key.size() <= kMaxKeptKey && (res.status == -1 || res.status == 200))
        catalogue_.put(key, {res.body, res.get_header_value("Content-Type"), c.outcome()});
}

void BookingServer::media(const std::string& path, httplib::Response& res) {
    // Both the path and its type are checked before the disk is touched, since path is joined
    // straight onto mediaDir. A rejected path, an unknown type and a missing file get the same
    // 404.
    std::string type = mediaType(path);
    if (!safeMediaPath(path) || type.empty()) {
        res.status = 404;
        return refuse(res, "文件不存在");
    }
    auto bytes = files_.read(settings_.mediaDir + "/" + path);
    if (!bytes) {
        res.status = 404;
        return refuse(res, "文件不存在");
    }
    res.set_header("Cache-Control", "public, max-age=3600");
    // Many slow readers of one picture hold one copy of it between them.
    http::setSharedContent(res, std::move(bytes), type);
    trace.outcome = "file";
}

// Decides from the head alone, before the body is read. Anything that falls short of a matching
// customer session gets the small limit instead of a refusal, so the operation itself can still
// answer.
std::size_t BookingServer::bodyAllowance(const http::RequestHead& head) {
    const std::string& target = head.target;
    auto query = target.find('?');
    // With no "?" query is npos and compare() takes the whole target; otherwise it stops at the
    // "?", so the path must match exactly either way.
    if (head.method != "POST" || target.compare(0, query, kUploadPath) != 0) return settings_.smallBodyBytes;
    // The upload's own check, made before its megabytes are read: the session is the customer's
    // whose photo it sets.
    httplib::Params params;
    if (query != std::string::npos) httplib::detail::parse_query_text(target.substr(query + 1), params);
    auto id = params.find("id");
    std::string token = http::cookieValue(head.header("cookie"), http::kSessionCookie);
    if (id == params.end() || token.empty()) return settings_.smallBodyBytes;
    auto user = store_.sessions.find(token);
    // The ids are compared as text, so for user 7 "7" matches but "07" does not, and malformed
    // input needs no number parsing.
    if (!user || user->role != store::Role::customer || std::to_string(user->id) != id->second)
        return settings_.smallBodyBytes;
    return settings_.maxBodyBytes;
}

int BookingServer::bind(const std::string& host, int port) { return front_.bind(host, port); }

bool BookingServer::serve() { return front_.serve(); }

void BookingServer::stop() { front_.stop(); }

} // namespace orvessa
