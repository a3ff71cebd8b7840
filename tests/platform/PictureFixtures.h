#pragma once

#include "platform/Http.h"

#include <cstdint>
#include <vector>

namespace fixtures {

/// A PNG of straight RGBA bytes (width * height * 4), written by stb_image_write.
platform::Bytes png(int width, int height, const std::vector<std::uint8_t>& rgba);
/// A PNG whose header claims another size (CRC kept valid), as a hostile server might send.
platform::Bytes withClaimedSize(platform::Bytes png, std::uint32_t width, std::uint32_t height);

} // namespace fixtures
