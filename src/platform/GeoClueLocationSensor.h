#pragma once

#include "platform/Dispatcher.h"
#include "platform/LocationSensor.h"

#include <memory>
#include <string>

namespace platform {

/// The desktop's location service, GeoClue2, over D-Bus (gio's GDBus). Each start asks the
/// service's manager for this program's client, names the program (`desktopId`, the installed
/// launcher entry without ".desktop", which the desktop's agent shows when it asks the user),
/// asks for `accuracyLevel` and starts the client; every position the client reports is read
/// from its location object and delivered as an update. A missing bus, a missing service or a
/// refusal is delivered as one failure, and the next start tries again.
///
/// All bus traffic runs asynchronously on a thread of its own with its own main context; updates
/// and failures reach the caller through the dispatcher, so nothing blocks the UI thread.
class GeoClueLocationSensor final : public LocationSensor {
public:
    struct Options {
        /// A D-Bus address (tests use a private bus); empty: the system bus, where GeoClue lives.
        std::string busAddress;
        std::string desktopId = "orvessa";
        /// GeoClue's accuracy levels: 4 city, 5 neighbourhood, 6 street, 8 exact. A street is
        /// what the app turns a position into (an address, the distance to a technician).
        unsigned accuracyLevel = 6;
    };

    GeoClueLocationSensor(Dispatcher& dispatcher, Options options);
    ~GeoClueLocationSensor() override;
    GeoClueLocationSensor(const GeoClueLocationSensor&) = delete;
    GeoClueLocationSensor& operator=(const GeoClueLocationSensor&) = delete;

    bool isSupported() const override { return true; }
    // The desktop's agent asks the user during a start; a refusal arrives as a failure.
    bool muted() const override { return false; }
    void onStatus(StatusCallback) override {}
    void start(int intervalMs, UpdateCallback update, FailureCallback failed) override;
    void stop() override;

    struct Listener {
        UpdateCallback update;
        FailureCallback failed;
    };
    class Bus; // the bus thread and what only it touches

private:
    // Shared with deliveries on their way, which deliver only if still current.
    std::shared_ptr<Listener> listener_;
    std::unique_ptr<Bus> bus_;
};

} // namespace platform
