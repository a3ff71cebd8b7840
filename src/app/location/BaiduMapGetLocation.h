#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "display/EventDispatcher.h"
#include "display/EventLoop.h"
#include "platform/Http.h"
#include "platform/LocationSensor.h"

namespace app {

/// Finds where the phone is, once: one fix from the location sensor (or the fixed fallback when
/// there is none), converted by the coordinate-conversion service into the map provider's
/// coordinates, then reverse-geocoded into an address and a city. The results go to Globe
/// (LOC_X/LOC_Y, TEMP_X/TEMP_Y, LOCATION) and the geocoding answer is raised as
/// BaiduLocationEvent::COMPLETE on this instance. Any failure or time-out of the services ends
/// the lookup silently. A sensor that reports it can give no position counts as no sensor,
/// with the toast shown once a run for each kind of failure.
///
///     auto where = std::make_shared<BaiduMapGetLocation>();
///     where->listen(BaiduLocationEvent::COMPLETE, [](display::Event& e) { ... });
///     where->startLocation();
///
/// A lookup keeps its instance alive until it ends, so the owner may let go of it early.
class BaiduMapGetLocation : public display::EventDispatcher, public std::enable_shared_from_this<BaiduMapGetLocation> {
public:
    static constexpr int UPDATE_INTERVAL_MS = 200;
    static constexpr std::int64_t TIME_LIMIT_MS = 60000;
    static constexpr double FALLBACK_X = 121.515894;
    static constexpr double FALLBACK_Y = 31.298978;
    static constexpr const char* COORD_TYPE = "bd09ll";
    static constexpr const char* NO_LOCATION_TEXT = "\r请打开定位服务！";

    BaiduMapGetLocation() = default;
    BaiduMapGetLocation(const BaiduMapGetLocation&) = delete;
    BaiduMapGetLocation& operator=(const BaiduMapGetLocation&) = delete;

    /// Starts the one lookup of this instance; later calls do nothing.
    void startLocation();
    /// True from startLocation until the lookup has completed or ended.
    bool running() const { return running_; }

    /// The map coordinates in a decoded conversion text: the number after the first `x":` up to
    /// the next comma, and the number after the first `y":` up to the next `}]`. Nothing when a
    /// marker is missing or a number does not read.
    static std::optional<std::pair<double, double>> parseConverted(std::string_view text);

    /// Forgets which kinds of sensor failure were shown this run (a new run of the app).
    static void resetRunState() { noticedFailures_ = 0; }

private:
    void listenSensor();
    void onSensorFailed(const platform::LocationFailure& failure);
    void useFallback();
    void onFix(double longitude, double latitude);
    void convert();
    void onConverted(platform::HttpResult result);
    void geocode();
    void onGeocoded(platform::HttpResult result);
    /// Sends one service request with its own time-out; `done` hears the answer or a failure.
    void send(const std::string& url, platform::Variables vars,
              void (BaiduMapGetLocation::*done)(platform::HttpResult));
    void endRequest();
    void end();

    // One bit per LocationFailure::Kind already shown this run.
    static inline unsigned noticedFailures_ = 0;
    bool started_ = false;
    bool running_ = false;
    bool fixTaken_ = false;
    platform::RequestId request_ = 0;
    display::TimerId timeout_ = 0;
};

} // namespace app
