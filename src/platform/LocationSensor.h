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

} // namespace platform
