#pragma once

#include <string>
#include <utility>

#include "display/Event.h"

namespace app {

/// The one result every transfer reports (requests, pictures, location lookups): usable, failed,
/// or too late. `result` is set only with LOADED; `reason` says what went wrong otherwise.
template <class Result>
class LoadEvent : public display::Event {
public:
    static constexpr const char* LOADED = "loadCompleted";
    static constexpr const char* IO_ERROR = "io_Error";
    static constexpr const char* DELAY_ERROR = "delay_Error";

    explicit LoadEvent(std::string type, Result result = {}, std::string reason = {})
        : display::Event(std::move(type)), result(std::move(result)), reason(std::move(reason)) {}

    Result result;
    std::string reason;
};

} // namespace app
