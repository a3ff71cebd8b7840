/*
 * Passes requests to a client that is created from a loaded module on the first request. If that
 * fails, the reason is kept and each later request is answered with it through the dispatcher,
 * without trying to load again.
 */
#include "platform/ModuleHttp.h"

#include "platform/Backends.h"
#include "platform/Module.h"

#include <spdlog/spdlog.h>

namespace platform {

ModuleHttp::ModuleHttp(Dispatcher& dispatcher) : dispatcher_(dispatcher) {}

ModuleHttp::~ModuleHttp() = default;

RequestId ModuleHttp::start(HttpRequest request, HttpCallback done) {
    // A non-empty `failure_` marks a failed attempt, so a fallback text stands in when the factory
    // returns null without an error.
    if (!client_ && failure_.empty()) {
        std::string error;
        if (auto make = Module::find<MakeHttpFn>(kHttpModule, kMakeHttp, error)) client_.reset(make(&dispatcher_));
        if (!client_) {
            failure_ = error.empty() ? "the HTTP module made no client" : error;
            spdlog::error("no HTTP client: {}", failure_);
        }
    }
    if (client_)
        return request.method == HttpMethod::post ? client_->post(std::move(request.url), std::move(request.body),
                                                                  std::move(done), request.maxBodyBytes)
                                                  : client_->get(std::move(request.url), std::move(request.vars),
                                                                 std::move(done), request.maxBodyBytes);
    // Ids of failed requests count down from the top, apart from any the client hands out.
    RequestId id = ~RequestId{0} - failedId_++;
    HttpResult result;
    result.error = failure_;
    // The job is counted before the post and ended after it, so a dispatcher waiting for idle
    // cannot see zero jobs while the callback is still unqueued.
    dispatcher_.workBegan();
    dispatcher_.postFromWorker(
        [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
    dispatcher_.workEnded();
    return id;
}

void ModuleHttp::cancel(RequestId id) {
    if (client_) client_->cancel(id);
}

} // namespace platform
