#pragma once

#include <nlohmann/json.hpp>

#include "app/manager/LoadEvent.h"
#include "display/Event.h"

namespace app {

/// The result of a location lookup: "loadCompleted" with the whole decoded geocoding answer, or
/// "io_Error" (without an answer) when the lookup ended without one, so that a page waiting for
/// the position can go on. Nothing is shown for a failure.
class BaiduLocationEvent : public display::Event {
public:
    // The same three names every transfer reports with.
    static constexpr const char* COMPLETE = LoadEvent<nlohmann::json>::LOADED;
    static constexpr const char* IO_ERROR = LoadEvent<nlohmann::json>::IO_ERROR;
    static constexpr const char* DELAY_ERROR = LoadEvent<nlohmann::json>::DELAY_ERROR;

    explicit BaiduLocationEvent(std::string type, nlohmann::json location = nullptr)
        : display::Event(std::move(type)), location(std::move(location)) {}

    /// The geocoding answer: result.formatted_address, result.addressComponent.city,
    /// result.location.lat / lng.
    nlohmann::json location;
};

} // namespace app
