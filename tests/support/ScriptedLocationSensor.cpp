#include "ScriptedLocationSensor.h"

namespace support {

void ScriptedLocationSensor::start(int intervalMs, UpdateCallback update, FailureCallback failed) {
    intervalMs_ = intervalMs;
    ++starts_;
    update_ = std::move(update);
    failed_ = std::move(failed);
}

void ScriptedLocationSensor::setMuted(bool muted) {
    if (muted_ == muted) return;
    muted_ = muted;
    if (status_) status_(muted_);
}

bool ScriptedLocationSensor::sendUpdate(platform::LocationFix fix) {
    if (!update_) return false;
    auto update = update_; // the listener may stop the sensor while it runs
    update(fix);
    return true;
}

bool ScriptedLocationSensor::sendFailure(platform::LocationFailure failure) {
    if (!update_) return false;
    auto failed = failed_;
    stop(); // a failure ends the start, as it does for a real sensor
    if (failed) failed(failure);
    return true;
}

} // namespace support
