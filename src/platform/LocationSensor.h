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

/// A sensor the test drives: permission, status changes and updates happen when told.
class ScriptedLocationSensor final : public LocationSensor {
public:
    explicit ScriptedLocationSensor(bool supported = true, bool muted = false) : supported_(supported), muted_(muted) {}

    bool isSupported() const override { return supported_; }
    bool muted() const override { return muted_; }
    void onStatus(StatusCallback changed) override { status_ = std::move(changed); }
    void start(int intervalMs, UpdateCallback update) override;
    void stop() override { update_ = nullptr; }

    /// Changes the permission and tells the status listener.
    void setMuted(bool muted);
    /// Delivers one update to the listener if the sensor is started; false if it is not.
    bool sendUpdate(LocationFix fix);
    bool started() const { return static_cast<bool>(update_); }
    int interval() const { return intervalMs_; }
    int starts() const { return starts_; }

private:
    bool supported_;
    bool muted_;
    StatusCallback status_;
    UpdateCallback update_;
    int intervalMs_ = 0;
    int starts_ = 0;
};

} // namespace platform
