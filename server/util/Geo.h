#pragma once
// Positions and distances. Customers send raw sensor positions; the location stand-ins answer
// in the map provider's system, which this server models as a fixed offset so that converting
// there and back is exact and distances compare like with like.

namespace orvessa::util {

struct LngLat {
    double lng = 0;
    double lat = 0;
};

// Great-circle distance in metres (haversine, mean Earth radius).
double distanceMetres(LngLat a, LngLat b);

// Sensor position -> map provider's coordinates, and back.
LngLat toMapCoordinates(LngLat sensor);
LngLat fromMapCoordinates(LngLat map);

bool validPosition(LngLat p);

} // namespace orvessa::util
