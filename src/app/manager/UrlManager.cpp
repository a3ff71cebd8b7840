#include "app/manager/UrlManager.h"

#include <spdlog/spdlog.h>

#include "app/AllPages.h"
#include "app/Services.h"
#include "app/data/Globe.h"
#include "app/manager/UrlEvent.h"

namespace app {

// A pending request holds its manager (through the transfer's callback and the time-out), so a
// manager only dies with a request pending when the client or the loop drops that callback at
// shutdown; there is nothing left to cancel then, and the client may be half gone.
UrlManager::~UrlManager() = default;

void UrlManager::urlLoad(const std::string& operation, UrlVars vars, bool post, platform::Bytes bytes, bool loading) {
    if (busy()) {
        // One request at a time: the earlier one is abandoned without a result.
        spdlog::warn("request {} started while another was running; the earlier one is dropped", operation);
        services().http->cancel(request_);
        services().loop->cancel(timeout_);
        request_ = 0;
    }
    if (loading) AllPages::showUrlLoading();
    const std::string address = Globe::baseAddress() + operation;
    auto self = shared_from_this();
    auto done = [self](platform::HttpResult r) {
        if (self->request_ == 0) return; // the time-out came first
        self->request_ = 0;
        services().loop->cancel(self->timeout_);
        self->timeout_ = 0;
        if (!r.ok()) {
            spdlog::debug("request failed: {} ({})", platform::toString(r.outcome), r.error);
            self->finish(UrlEvent::IO_ERROR, false);
            return;
        }
        auto decoded = nlohmann::json::parse(r.body.begin(), r.body.end(), nullptr, false);
        if (decoded.is_discarded() || !decoded.is_object()) {
            spdlog::debug("request answered with something that is not a JSON object");
            self->finish(UrlEvent::IO_ERROR, false);
            return;
        }
        self->result_ = std::move(decoded);
        self->finish(UrlEvent::LOADED, true);
    };
    request_ = post ? services().http->post(address, std::move(bytes), std::move(done))
                    : services().http->get(address, std::move(vars), std::move(done));
    const auto id = request_;
    timeout_ = services().loop->setTimeout(TIME_LIMIT_MS, [self, id] {
        if (self->request_ != id) return;
        services().http->cancel(id);
        self->request_ = 0;
        self->timeout_ = 0;
        self->finish(UrlEvent::DELAY_ERROR, false);
    });
}

void UrlManager::finish(const char* type, bool withResult) {
    // The result goes out before the counter falls, so a handler that starts the next request
    // raises the counter first and the loading cover does not flicker across a chain.
    UrlEvent e(type, withResult ? result_ : nlohmann::json(nullptr));
    notify(e);
    AllPages::hideUrlLoading();
}

} // namespace app
