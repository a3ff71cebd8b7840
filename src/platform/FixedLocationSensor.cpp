/*
 * Reports one preset position after each start, and parses such a position from text. The posted
 * update holds its listener weakly, so a stop or a newer start silences one still on its way.
 */
#include "platform/FixedLocationSensor.h"

#include <charconv>
#include <cmath>
#include <string>

namespace platform {

namespace {

std::optional<double> number(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12.5x" stops at the x and is refused. The finite check
    // turns away "inf" and "nan", which from_chars accepts.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

} // namespace

std::optional<LocationFix> FixedLocationSensor::parse(std::string_view text) {
    // Splits at the first comma, so "1,2,3" fails on its second part, "2,3".
    auto comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    auto lng = number(text.substr(0, comma));
    auto lat = number(text.substr(comma + 1));
    if (!lng || !lat || std::fabs(*lng) > 180 || std::fabs(*lat) > 90) return std::nullopt;
    return LocationFix{*lng, *lat};
}

FixedLocationSensor::FixedLocationSensor(Dispatcher& dispatcher, LocationFix fix)
    : dispatcher_(dispatcher), fix_(fix) {}

void FixedLocationSensor::start(int, UpdateCallback update, FailureCallback) {
    listener_ = std::make_shared<Listener>(Listener{std::move(update)});
    dispatcher_.workBegan();
    dispatcher_.postFromWorker([weak = std::weak_ptr<Listener>(listener_), fix = fix_] {
        // The locked pointer keeps the listener alive during the call, even if the callback calls
        // stop.
        if (auto listener = weak.lock())
            if (listener->update) listener->update(fix);
    });
    dispatcher_.workEnded();
}

void FixedLocationSensor::stop() { listener_.reset(); }

} // namespace platform
