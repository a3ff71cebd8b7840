/*
 * Forwards to a location sensor made by a module on the first start. When none can be made, the
 * reason is kept and each start posts it to its own failure callback.
 */
#include "platform/ModuleLocationSensor.h"

#include "platform/Backends.h"
#include "platform/Module.h"

#include <spdlog/spdlog.h>

namespace platform {

ModuleLocationSensor::ModuleLocationSensor(Dispatcher& dispatcher, std::string busAddress)
    : dispatcher_(dispatcher), busAddress_(std::move(busAddress)) {}

ModuleLocationSensor::~ModuleLocationSensor() = default;

void ModuleLocationSensor::start(int intervalMs, UpdateCallback update, FailureCallback failed) {
    if (!sensor_ && failure_.empty()) {
        std::string error;
        if (auto make = Module::find<MakeLocationSensorFn>(kGeoClueModule, kMakeLocationSensor, error))
            sensor_.reset(make(&dispatcher_, busAddress_.c_str()));
        if (!sensor_) failure_ = error.empty() ? "the location module made no sensor" : error;
    }
    if (sensor_) return sensor_->start(intervalMs, std::move(update), std::move(failed));
    // This is the only lasting owner of the callback: a stop or another start releases it, and the
    // report already queued then finds its weak pointer expired.
    failed_ = std::make_shared<FailureCallback>(std::move(failed));
    dispatcher_.workBegan();
    dispatcher_.postFromWorker([weak = std::weak_ptr<FailureCallback>(failed_), failure = failure_] {
        // Locking keeps the callback alive while it runs, even if it calls stop() itself.
        if (auto failed = weak.lock())
            if (*failed) (*failed)(LocationFailure{LocationFailure::Kind::noService, failure});
    });
    dispatcher_.workEnded();
}

void ModuleLocationSensor::stop() {
    failed_.reset();
    if (sensor_) sensor_->stop();
}

} // namespace platform
