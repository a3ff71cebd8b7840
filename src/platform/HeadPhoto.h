#pragma once

#include "display/Picture.h"

#include <cstdint>
#include <optional>
#include <span>

namespace platform {

/// The EXIF orientation (1 to 8) a JPEG file declares, 1 when it declares none or is no JPEG.
int exifOrientation(std::span<const std::uint8_t> file);

/// `picture` turned the way an EXIF orientation says it is to be seen (1 leaves it as it is).
display::PicturePtr orient(const display::PicturePtr& picture, int orientation);

/// The middle square of `picture` with its shorter side fitted to `side` pixels, on opaque
/// white: the head picture of a photo. Each pixel is the mean of the source pixels it covers,
/// so a large photo is scaled down without skipping any of them.
display::PicturePtr centreSquare(const display::Picture& picture, int side);

/// A chosen photo file as a head picture: decoded (a large JPEG already reduced while it is
/// decoded), turned upright by its EXIF orientation, and its middle square at `side` pixels.
/// Nothing for bytes that are no picture this app reads.
std::optional<display::PicturePtr> headPhoto(std::span<const std::uint8_t> file, int side);

} // namespace platform
