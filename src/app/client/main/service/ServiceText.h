#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "display/Sprite.h"

namespace app::service {

/// A numeric field of a record: a number, or a text that reads as one; absent, null or anything
/// else is 0 (a technician without stars, orders or a known distance).
double number(const nlohmann::json& record, std::string_view path);

/// The distance in metres as the lists show it: "999 m", "1 km", "1.2 km" (tenths cut off, not
/// rounded), "100+ km" from 100 km on.
std::string distanceText(double metres);

/// Fills the first `filled` hearts (`heart0` … `heart4` of `holder`, state 3) and empties the
/// others (state 1).
void fillHearts(const display::Sprite& holder, int filled);

/// Fills the first `starLevel` hearts (`heart0` … `heart4` of `holder`, state 3) and empties the
/// others (state 1); a null or missing level fills none.
void showHearts(const display::Sprite& holder, const nlohmann::json& technician);

} // namespace app::service
