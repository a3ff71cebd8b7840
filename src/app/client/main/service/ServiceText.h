#pragma once

#include <string>
#include <string_view>

#include "app/records/Records.h"
#include "display/Sprite.h"

namespace app::service {

/// The distance in metres as the lists show it: "999 m", "1 km", "1.2 km" (tenths cut off, not
/// rounded), "100+ km" from 100 km on.
std::string distanceText(double metres);

/// Fills the first `filled` hearts (`heart0` … `heart4` of `holder`, state 3) and empties the
/// others (state 1).
void fillHearts(const display::Sprite& holder, int filled);

/// Writes a technician's profile into a technician page's `info` (artwork ClientServiceDetPage:
/// `nameTxt`, `juliTxt`, `orderTimeTxt`, `detTxt`, the panel `introBg` behind them): the
/// introduction takes as many lines as it needs and the panel grows with it. Returns the
/// profile's bottom in `info`, where what follows it goes.
double showProfile(display::Sprite& info, const rec::Technician& t);

} // namespace app::service
