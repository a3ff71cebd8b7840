#include "app/manager/UrlManager.h"

#include <spdlog/spdlog.h>

#include "app/AllPages.h"
#include "app/Services.h"
#include "app/data/Globe.h"
#include "app/manager/UrlEvent.h"

namespace app {

namespace {

/// Whether arrays and objects nest deeper than `UrlManager::MAX_DEPTH`. Copying, comparing or
/// printing a record recurses once per level, so a hostile answer nested a hundred thousand
/// deep would end the program; no record of the server's nests past a few levels.
bool nestedTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > UrlManager::MAX_DEPTH) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

UrlManager::~UrlManager() { cancel(); }

void UrlManager::stopTransfer() {
    // At shutdown the client may be gone already; it then took its transfers with it.
    if (request_ != 0 && services().http) services().http->cancel(request_);
    if (timeout_ != 0 && services().loop) services().loop->cancel(timeout_);
    request_ = 0;
    timeout_ = 0;
}

void UrlManager::cancel() {
    stopTransfer();
    if (counted_) {
        counted_ = false;
        AllPages::hideUrlLoading();
    }
}

void UrlManager::urlLoad(const std::string& operation, UrlVars vars, bool post, platform::Bytes bytes, bool loading,
                         std::shared_ptr<void> holder) {
    if (busy()) {
        // One request at a time: the earlier one is abandoned without a result.
        spdlog::warn("request {} started while another was running; the earlier one is dropped", operation);
        cancel();
    }
    if (!services().http) {
        spdlog::debug("request {} not sent: no network client", operation);
        return;
    }
    if (loading) {
        AllPages::showUrlLoading();
        counted_ = true;
    }
    const std::string address = Globe::baseAddress() + operation;
    std::weak_ptr<UrlManager> weak = weak_from_this();
    auto done = [weak, holder](platform::HttpResult r) {
        auto self = weak.lock();
        if (!self || self->request_ == 0) return; // cancelled, or the time-out came first
        self->request_ = 0;
        if (services().loop) services().loop->cancel(self->timeout_);
        self->timeout_ = 0;
        if (!r.ok()) {
            auto reason = std::string(platform::toString(r.outcome)) + (r.error.empty() ? "" : ": " + r.error);
            spdlog::debug("request failed: {}", reason);
            self->finish(UrlEvent::IO_ERROR, false, std::move(reason));
            return;
        }
        if (nestedTooDeep(r.text())) {
            spdlog::debug("request answered with JSON nested deeper than {}", MAX_DEPTH);
            self->finish(UrlEvent::IO_ERROR, false, "the answer is nested too deeply");
            return;
        }
        auto decoded = nlohmann::json::parse(r.body.begin(), r.body.end(), nullptr, false);
        if (decoded.is_discarded() || !decoded.is_object()) {
            spdlog::debug("request answered with something that is not a JSON object");
            self->finish(UrlEvent::IO_ERROR, false, "the answer is not a JSON object");
            return;
        }
        self->result_ = std::move(decoded);
        self->finish(UrlEvent::LOADED, true);
    };
    request_ = post ? services().http->post(address, std::move(bytes), std::move(done))
                    : services().http->get(address, std::move(vars), std::move(done));
    const auto id = request_;
    timeout_ = services().loop->setTimeout(TIME_LIMIT_MS, [weak, id, holder] {
        auto self = weak.lock();
        if (!self || self->request_ != id) return;
        self->timeout_ = 0;
        self->stopTransfer();
        self->finish(UrlEvent::DELAY_ERROR, false, "no answer within " + std::to_string(TIME_LIMIT_MS / 1000) + " s");
    });
}

void UrlManager::finish(const char* type, bool withResult, std::string reason) {
    // The result goes out before the counter falls, so a handler that starts the next request
    // raises the counter first and the loading cover does not flicker across a chain. Every
    // end lowers the counter once, also for an uncounted request (the counter's floor absorbs
    // that); only a request that is dropped before its end lowers it just when it raised it.
    auto keep = shared_from_this(); // a listener may drop this manager
    counted_ = false;
    UrlEvent e(type, withResult ? result_ : nlohmann::json(nullptr), std::move(reason));
    notify(e);
    AllPages::hideUrlLoading();
}

} // namespace app
