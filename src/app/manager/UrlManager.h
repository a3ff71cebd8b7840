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
/// loading counter, and raises exactly one UrlEvent per call, always in a later turn.
///
///     auto m = std::make_shared<UrlManager>();
///     m->listen(UrlEvent::LOADED, [](display::Event& e) { ... });
///     m->urlLoad(api::city_findAll);
///
/// A manager keeps itself alive while its request runs, so the result is delivered even when
/// its owner let go of it.
class UrlManager : public display::EventDispatcher, public std::enable_shared_from_this<UrlManager> {
public:
    static constexpr std::int64_t TIME_LIMIT_MS = 20000;

    ~UrlManager() override;

    void urlLoad(const std::string& operation, UrlVars vars = {}, bool post = false, platform::Bytes bytes = {},
                 bool loading = true);

    bool busy() const { return request_ != 0; }
    /// The last decoded answer.
    const nlohmann::json& result() const { return result_; }

private:
    void finish(const char* type, bool withResult);

    platform::RequestId request_ = 0;
    display::TimerId timeout_ = 0;
    nlohmann::json result_;
};

} // namespace app
