#pragma once

#include "platform/Dispatcher.h"
#include "platform/LocationSensor.h"

#include <memory>
#include <optional>
#include <string_view>

namespace platform {

/// A sensor that knows one position and reports it once, in a later turn, after each start.
class FixedLocationSensor final : public LocationSensor {
public:
    /// "LNG,LAT" in degrees, as given on the command line; nothing when it does not read as
    /// two finite numbers with longitude in [-180, 180] and latitude in [-90, 90].
    static std::optional<LocationFix> parse(std::string_view text);

    FixedLocationSensor(Dispatcher& dispatcher, LocationFix fix);
    bool isSupported() const override { return true; }
    bool muted() const override { return false; }
    void onStatus(StatusCallback) override {}
    void start(int intervalMs, UpdateCallback update, FailureCallback failed) override;
    void stop() override;

private:
    Dispatcher& dispatcher_;
    LocationFix fix_;
    // Shared with updates on their way, which deliver only if still current.
    struct Listener {
        UpdateCallback update;
    };
    std::shared_ptr<Listener> listener_;
};

} // namespace platform
