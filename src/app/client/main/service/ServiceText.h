#pragma once

#include <string>
#include <string_view>

#include "display/Sprite.h"

namespace app::service {

/// The distance in metres as the lists show it: "999 m", "1 km", "1.2 km" (tenths cut off, not
/// rounded), "100+ km" from 100 km on.
std::string distanceText(double metres);

/// Fills the first `filled` hearts (`heart0` … `heart4` of `holder`, state 3) and empties the
/// others (state 1).
void fillHearts(const display::Sprite& holder, int filled);

} // namespace app::service
