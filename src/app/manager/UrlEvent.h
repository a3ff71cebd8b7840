#pragma once

#include <nlohmann/json.hpp>

#include "display/Event.h"

namespace orv {

/// The one result of a request: "loadCompleted" with the decoded answer, or a silent failure.
class UrlEvent : public display::Event {
public:
    static constexpr const char* LOADED = "loadCompleted";
    static constexpr const char* IO_ERROR = "io_Error";
    static constexpr const char* DELAY_ERROR = "delay_Error";

    explicit UrlEvent(std::string type, nlohmann::json result = nullptr)
        : display::Event(std::move(type)), result(std::move(result)) {}

    /// The decoded answer; set only with LOADED.
    nlohmann::json result;
};

} // namespace orv
