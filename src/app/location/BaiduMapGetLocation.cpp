/*
 * Runs one lookup as a chain of callbacks: a sensor fix or the fallback position goes to convert,
 * its answer to geocode, and that answer to the listeners. Coordinates pass between the steps
 * through Globe, LOC_X/LOC_Y before the conversion and TEMP_X/TEMP_Y after it. Both requests go
 * through send, which pairs each with a timer, and a failed step goes to end, which raises
 * IO_ERROR. The callbacks hold a shared reference, so the instance must be owned by a shared_ptr
 * before startLocation is called.
 */
#include "app/location/BaiduMapGetLocation.h"

#include <spdlog/spdlog.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "app/AttView.h"
#include "app/Services.h"
#include "app/data/Globe.h"
#include "app/location/BaiduLocationEvent.h"
#include "app/manager/Records.h"
#include "app/orvessa.h"
#include "platform/LocationSensor.h"

namespace app {

namespace {

void showNoLocation() {
    if (orvessa::myAtt) orvessa::myAtt->showAtt(BaiduMapGetLocation::NO_LOCATION_TEXT);
}

// The whole of `text` as one finite number (blanks around it allowed), or nothing.
std::optional<double> readNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty() || text.size() > 64) return std::nullopt;
    std::string s(text);
    char* endp = nullptr;
    errno = 0;
    double d = std::strtod(s.c_str(), &endp);
    // The number must fill the whole text: for "12.5abc" strtod stops at the "a" and nothing is
    // returned. Out-of-range values set errno, and "inf" or "nan" fail the finite check.
    if (errno != 0 || endp != s.c_str() + s.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

} // namespace

std::optional<std::pair<double, double>> BaiduMapGetLocation::parseConverted(std::string_view text) {
    auto after = [&](std::string_view marker, std::string_view stop) -> std::optional<double> {
        auto at = text.find(marker);
        if (at == std::string_view::npos) return std::nullopt;
        auto from = at + marker.size();
        auto to = text.find(stop, from);
        if (to == std::string_view::npos) return std::nullopt;
        return readNumber(text.substr(from, to - from));
    };
    // In `[{"x":121.5,"y":31.3}]` x ends at the comma and y at `}]`, giving 121.5 and 31.3. This
    // relies on x being followed by another field and y being the last one.
    auto x = after("x\":", ",");
    auto y = after("y\":", "}]");
    if (!x || !y) return std::nullopt;
    return std::make_pair(*x, *y);
}

void BaiduMapGetLocation::startLocation() {
    if (started_) return;
    // started_ is never cleared, unlike running_, so an instance cannot be used for a second
    // lookup.
    started_ = true;
    running_ = true;
    auto* sensor = services().location;
    if (sensor && sensor->isSupported()) {
        // While permission is missing the lookup stays running and no timer is set, since only
        // send starts one.
        if (sensor->muted()) {
            showNoLocation();
            auto self = shared_from_this();
            // Waits for the user's permission for as long as the application runs.
            sensor->onStatus([self](bool muted) {
                if (muted || self->fixTaken_ || !self->running_) return;
                self->listenSensor();
            });
        } else {
            listenSensor();
        }
        return;
    }
    showNoLocation();
    useFallback();
}

// The fallback takes the same conversion and geocoding path as a real fix.
void BaiduMapGetLocation::useFallback() {
    Globe::LOC_X = FALLBACK_X;
    Globe::LOC_Y = FALLBACK_Y;
    convert();
}

void BaiduMapGetLocation::listenSensor() {
    auto self = shared_from_this();
    services().location->start(
        UPDATE_INTERVAL_MS, [self](platform::LocationFix fix) { self->onFix(fix.longitude, fix.latitude); },
        [self](const platform::LocationFailure& failure) { self->onSensorFailed(failure); });
}

void BaiduMapGetLocation::onSensorFailed(const platform::LocationFailure& failure) {
    // A failure reported after a fix must not replace the position already being looked up.
    if (fixTaken_ || !running_) return;
    // Counts as the fix, so one that arrives late cannot start a second conversion beside the
    // fallback's.
    fixTaken_ = true;
    if (auto* sensor = services().location) sensor->onStatus({});
    // A sensor whose service is missing fails at every lookup of the run: the person hears of
    // each kind of failure once, and the lookup goes on as on a phone without a sensor.
    const auto bit = 1u << static_cast<unsigned>(failure.kind);
    // A kind with value 2 has the bit 4. The mask is static, so another instance also stays quiet
    // about a kind already shown.
    if ((noticedFailures_ & bit) == 0) {
        noticedFailures_ |= bit;
        spdlog::info("no position from the location service ({}); using the fallback position", failure.detail);
        showNoLocation();
    } else {
        spdlog::debug("no position from the location service ({})", failure.detail);
    }
    useFallback();
}

void BaiduMapGetLocation::onFix(double longitude, double latitude) {
    // One fix per lookup: later updates are ignored.
    if (fixTaken_) return;
    fixTaken_ = true;
    if (auto* sensor = services().location) {
        sensor->stop();
        sensor->onStatus({});
    }
    // TEMP_X and TEMP_Y stay 0 until the conversion answers, so a failed one leaves no coordinates
    // from an earlier lookup.
    Globe::LOC_X = Globe::LOC_Y = Globe::TEMP_X = Globe::TEMP_Y = 0;
    Globe::LOC_X = longitude;
    Globe::LOC_Y = latitude;
    convert();
}

void BaiduMapGetLocation::convert() {
    // Cleared up front, so the address stays empty when the lookup fails later on.
    Globe::LOCATION = "";
    send(Globe::GEOCONV_URL, {{"coords", rec::numberText(Globe::LOC_X) + "," + rec::numberText(Globe::LOC_Y)}},
         &BaiduMapGetLocation::onConverted);
}

void BaiduMapGetLocation::onConverted(platform::HttpResult result) {
    if (!result.ok()) {
        spdlog::debug("coordinate conversion failed: {}", result.error);
        return end();
    }
    // With exceptions off, malformed text yields a discarded value, which is not an object and so
    // fails the check below.
    auto answer = nlohmann::json::parse(result.text(), nullptr, false);
    if (!answer.is_object() || !answer.contains("message") || !answer["message"].is_string()) {
        spdlog::debug("coordinate conversion answer unreadable");
        return end();
    }
    auto coords = parseConverted(Globe::unCode(answer["message"].get<std::string>()));
    if (!coords) {
        spdlog::debug("coordinate conversion answer without coordinates");
        return end();
    }
    Globe::TEMP_X = coords->first;
    Globe::TEMP_Y = coords->second;
    geocode();
}

void BaiduMapGetLocation::geocode() {
    // Latitude goes first here, whereas convert sends longitude first.
    send(Globe::GEOCODER_URL,
         {{"location", rec::numberText(Globe::TEMP_Y) + "," + rec::numberText(Globe::TEMP_X)},
          {"coord_type", COORD_TYPE},
          {"src", "test"},
          {"output", "json"}},
         &BaiduMapGetLocation::onGeocoded);
}

void BaiduMapGetLocation::onGeocoded(platform::HttpResult result) {
    if (!result.ok()) {
        spdlog::debug("reverse geocoding failed: {}", result.error);
        return end();
    }
    auto answer = nlohmann::json::parse(result.text(), nullptr, false);
    if (!answer.is_object() || !answer.contains("result") || !answer["result"].is_object()) {
        spdlog::debug("reverse geocoding answer without a result");
        return end();
    }
    // The address has to be read before the answer is moved into the event.
    Globe::LOCATION = rec::text(answer, "result.formatted_address");
    // Cleared before notify, so listeners already see running() as false.
    running_ = false;
    auto self = shared_from_this(); // listeners may drop their reference
    BaiduLocationEvent done(BaiduLocationEvent::COMPLETE, std::move(answer));
    notify(done);
}

void BaiduMapGetLocation::send(const std::string& url, platform::Variables vars,
                               void (BaiduMapGetLocation::*done)(platform::HttpResult)) {
    auto self = shared_from_this();
    auto* http = services().http;
    request_ = http->get(url, std::move(vars), [self, done](platform::HttpResult r) {
        // This request has been answered, so its id is cleared first and endRequest cancels only
        // the timer.
        self->request_ = 0;
        // Must come before `done`: onConverted may send the next request, and a later endRequest
        // would cancel that one.
        self->endRequest();
        ((*self).*done)(std::move(r));
    });
    // The limit applies to each request, so conversion and geocoding together may take up to twice
    // TIME_LIMIT_MS.
    timeout_ = services().loop->setTimeout(TIME_LIMIT_MS, [self] {
        // The timer has fired, so endRequest is left with only the request to cancel.
        self->timeout_ = 0;
        spdlog::debug("location service gave no answer within {} ms", TIME_LIMIT_MS);
        self->endRequest();
        self->end();
    });
}

void BaiduMapGetLocation::endRequest() {
    // An id of 0 means nothing is outstanding, which makes repeated calls harmless.
    if (timeout_ != 0) services().loop->cancel(timeout_);
    timeout_ = 0;
    if (request_ != 0) services().http->cancel(request_);
    request_ = 0;
}

void BaiduMapGetLocation::end() {
    // Keeps IO_ERROR from being raised twice, or after COMPLETE.
    if (!running_) return;
    running_ = false;
    // Pages that wait for the lookup before they load hear that it is over.
    auto self = shared_from_this();
    BaiduLocationEvent ended(BaiduLocationEvent::IO_ERROR);
    notify(ended);
}

} // namespace app
