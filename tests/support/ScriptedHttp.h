#pragma once

#include "platform/Dispatcher.h"
#include "platform/Http.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace support {

/// The operation a request addresses: the last path segment of its address, without query
/// ("http://h/massagist/city_findAll" and ".../customer_uploadImg?id=7" give "city_findAll"
/// and "customer_uploadImg"; ".../geoconv/v1/" gives "v1").
std::string operationOf(std::string_view url);

/// An in-process HTTP fake for screen tests. Answers are scripted per operation and arrive
/// through the dispatcher in a later turn, as real ones do. The newest matching script wins,
/// so a test can override what its setup scripted. An unscripted request fails the running test
/// with its operation name and then fails as a transport error (it is listed in `unscripted()`),
/// so a forgotten script never hangs and never passes unnoticed.
///
///     http.on("city_findAll").json({{"message", "1"}, {"list", cities}});
///     http.on("customer_login", [](auto& r) { return r.var("password") == "x"; }).status(500);
///     http.on("orderform_findAll").silence();   // for time-outs
///     http.on("banner.jpg").hold().body(jpegBytes); ... http.release("banner.jpg");
class ScriptedHttp final : public platform::Http {
public:
    struct Request {
        platform::RequestId id = 0;
        platform::HttpMethod method = platform::HttpMethod::get;
        std::string url;       // as the app gave it, without the encoded variables
        std::string operation; // operationOf(url)
        platform::Variables vars;
        platform::Bytes body;
        bool cancelled = false;

        /// The value of a variable, or nothing when it was not sent.
        std::optional<std::string> var(std::string_view name) const;
        std::string bodyText() const { return {body.begin(), body.end()}; }
    };
    using Predicate = std::function<bool(const Request&)>;

    /// What one script answers. Setters return the script so they chain.
    class Script {
    public:
        Script& body(std::string text, long status = 200);
        Script& body(platform::Bytes bytes, long status = 200);
        Script& json(const nlohmann::json& answer);
        /// An HTTP error status (>= 400 fails) with an optional body.
        Script& status(long code, std::string body = {});
        /// A transport failure, as a refused connection.
        Script& fail(std::string error = "connection refused");
        /// The connection drops after `partial` of the body arrived: a transport failure that
        /// carries what came before the cut, as a real client's does.
        Script& cut(std::string partial);
        /// A body over the request's cap.
        Script& tooLarge();
        /// Never answers (until cancelled); for time-outs.
        Script& silence();
        /// Holds the answer until the test releases it.
        Script& hold();
        /// The script serves this many requests, then falls away.
        Script& times(int count);

    private:
        friend class ScriptedHttp;
        std::string operation;
        Predicate matches;
        platform::HttpResult result;
        bool silent = false;
        bool held = false;
        int remaining = -1; // -1: without end
    };

    explicit ScriptedHttp(platform::Dispatcher& dispatcher);
    ~ScriptedHttp() override;

    /// Scripts the answer to `operation`, optionally only for requests that `when` accepts.
    Script& on(std::string operation, Predicate when = {});
    /// Drops every script.
    void clearScripts();

    void cancel(platform::RequestId id) override;

    /// Every request received, in order, with cancelled ones marked.
    const std::vector<Request>& requests() const { return requests_; }
    std::vector<Request> requestsFor(std::string_view operation) const;
    /// The last request for an operation, or nothing.
    std::optional<Request> last(std::string_view operation) const;
    void clearRequests() { requests_.clear(); }
    /// Whether an unscripted request fails the running test (on by default; a test of the fake
    /// itself turns it off).
    bool failUnscripted = true;
    /// Operations requested without a matching script.
    const std::vector<std::string>& unscripted() const { return unscripted_; }

    /// Delivers held answers (of one operation, or all when empty) in a later turn; returns
    /// how many were released.
    int release(std::string_view operation = {});
    /// Requests waiting on a held or silent script, not cancelled.
    int waiting() const { return static_cast<int>(waiting_.size()); }

protected:
    platform::RequestId start(platform::HttpRequest request, platform::HttpCallback done) override;

private:
    struct Pending {
        platform::RequestId id;
        std::string operation;
        platform::HttpResult result;
        bool silent;
        platform::HttpCallback done;
    };
    struct Live; // callbacks shared with answers on their way
    void deliver(platform::RequestId id, platform::HttpResult result, platform::HttpCallback done);

    platform::Dispatcher& dispatcher_;
    std::shared_ptr<Live> live_;
    std::vector<std::unique_ptr<Script>> scripts_;
    std::vector<Request> requests_;
    std::vector<std::string> unscripted_;
    std::vector<Pending> waiting_;
    platform::RequestId nextId_ = 1;
};

} // namespace support
