#pragma once

#include <cstdint>

// A narrow wrapper over stb_image, whose implementation lives in StbImage.cpp only.
namespace platform::stb {

bool info(const std::uint8_t* data, int size, int& width, int& height);
/// Straight (not premultiplied) RGBA bytes, or null; free with release().
std::uint8_t* loadRgba(const std::uint8_t* data, int size, int& width, int& height);
void release(std::uint8_t* pixels);
const char* lastError();

} // namespace platform::stb
