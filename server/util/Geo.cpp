/*
 * Measures distances between positions and shifts them to and from the map's coordinates by one
 * fixed pair of offsets. Both points given to distanceMetres must be in the same system, or the
 * shift itself is counted as distance.
 */
#include "util/Geo.h"

#include <cmath>

namespace orvessa::util {

namespace {
constexpr double kEarthRadius = 6371008.8;
constexpr double kPi = 3.14159265358979323846;
// About the offset between sensor and map coordinates in eastern China.
constexpr double kLngOffset = 0.01105;
constexpr double kLatOffset = 0.00375;

double radians(double deg) { return deg * kPi / 180.0; }
} // namespace

double distanceMetres(LngLat a, LngLat b) {
    double dLat = radians(b.lat - a.lat);
    double dLng = radians(b.lng - a.lng);
    double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
               std::cos(radians(a.lat)) * std::cos(radians(b.lat)) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // Rounding can lift h just above 1 for opposite points, and asin would then give NaN.
    return 2 * kEarthRadius * std::asin(std::sqrt(std::fmin(1.0, h)));
}

LngLat toMapCoordinates(LngLat p) { return {p.lng + kLngOffset, p.lat + kLatOffset}; }
LngLat fromMapCoordinates(LngLat p) { return {p.lng - kLngOffset, p.lat - kLatOffset}; }

bool validPosition(LngLat p) {
    return std::isfinite(p.lng) && std::isfinite(p.lat) && p.lng >= -180 && p.lng <= 180 && p.lat >= -90 && p.lat <= 90;
}

} // namespace orvessa::util
