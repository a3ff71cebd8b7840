#pragma once

#include "display/Sprite.h"

namespace app::head {

/// The side of the shared head picture (Globe::HEAD_BMD), in pixels.
inline constexpr int SIDE = 100;
/// The name of the picture a holder shows.
inline constexpr const char* PICTURE = "headPic";

/// Shows the shared head picture in `holder`, `width` units across, in place of what the holder
/// showed: a holder shows the current head or, without one, nothing.
void show(display::Sprite& holder, double width);

} // namespace app::head
