#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/manager/Api.h"
#include "display/EventDispatcher.h"
#include "display/EventLoop.h"
#include "platform/Http.h"

namespace app {

/// Carries one request at a time to the booking server: builds the address from the base
/// address and the operation, sends it, decodes the JSON answer, gives up after 20 s, drives the
/// loading counter, and raises exactly one UrlEvent per request, always in a later turn.
///
///     auto m = std::make_shared<UrlManager>();
///     m->addListener(UrlEvent::LOADED, [](display::Event& e) { ... });
///     m->urlLoad(api::city_findAll);
///
/// The owner holds the manager: dropping it cancels the request (no event, the counter is
/// lowered), so a request never outlives what asked for it. `holder` in urlLoad is kept alive
/// until the request ends, for an owner that must hear the answer after it let go.
class UrlManager : public display::EventDispatcher, public std::enable_shared_from_this<UrlManager> {
public:
    static constexpr std::int64_t TIME_LIMIT_MS = 20000;
    /// Answers nested deeper are refused as broken.
    static constexpr int MAX_DEPTH = 64;

    ~UrlManager() override;

    void urlLoad(const std::string& operation, UrlVars vars = {}, bool post = false, platform::Bytes bytes = {},
                 bool loading = true, std::shared_ptr<void> holder = {});
    /// Abandons the running request: no event is raised, the loading counter is lowered.
    void cancel();

    bool busy() const { return request_ != 0; }

private:
    void finish(const char* type, bool withResult, std::string reason = {});
    void stopTransfer();

    platform::RequestId request_ = 0;
    display::TimerId timeout_ = 0;
    bool counted_ = false;
    nlohmann::json result_;
};

} // namespace app
