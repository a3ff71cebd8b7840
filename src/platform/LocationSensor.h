#pragma once

#include "platform/Dispatcher.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace platform {

struct LocationFix {
    double longitude = 0;
    double latitude = 0;
};

/// The phone's location sensor with its permission state. Updates and status changes arrive
/// as events in a later turn.
class LocationSensor {
public:
    using UpdateCallback = std::function<void(LocationFix)>;
    using StatusCallback = std::function<void(bool muted)>;

    virtual ~LocationSensor() = default;
    /// False when the device has no sensor at all.
    virtual bool isSupported() const = 0;
    /// True while the user has not allowed the application to use the sensor.
    virtual bool muted() const = 0;
    /// Called whenever `muted` changes; replaces any earlier listener.
    virtual void onStatus(StatusCallback changed) = 0;
    /// Asks for updates about every `intervalMs`; replaces any earlier listener.
    virtual void start(int intervalMs, UpdateCallback update) = 0;
    /// No update arrives after this, not even one already on its way.
    virtual void stop() = 0;
};

/// No sensor: the desktop default.
class NoLocationSensor final : public LocationSensor {
public:
    bool isSupported() const override { return false; }
    bool muted() const override { return false; }
    void onStatus(StatusCallback) override {}
    void start(int, UpdateCallback) override {}
    void stop() override {}
};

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
    void start(int intervalMs, UpdateCallback update) override;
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
