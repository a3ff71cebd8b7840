/*
 * Makes PNG bytes in memory for the picture tests. stb_image_write passes its output to append,
 * which collects it through the context pointer, so no file is needed. A finished PNG can then
 * have its header size overwritten, with the checksum redone so that a decoder cannot refuse it
 * for a bad CRC.
 */
#include "PictureFixtures.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace fixtures {

namespace {

void append(void* context, void* data, int size) {
    auto* out = static_cast<platform::Bytes*>(context);
    auto* bytes = static_cast<std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

std::uint32_t crc32(const std::uint8_t* data, size_t size) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, which applies
        // the polynomial without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void putBigEndian(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

} // namespace

platform::Bytes png(int width, int height, const std::vector<std::uint8_t>& rgba) {
    platform::Bytes out;
    stbi_write_png_to_func(append, &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

platform::Bytes withClaimedSize(platform::Bytes png, std::uint32_t width, std::uint32_t height) {
    // Signature (8), IHDR length (4), "IHDR" (4), width, height, ...; the CRC covers the
    // chunk type and its 13 data bytes.
    putBigEndian(&png[16], width);
    putBigEndian(&png[20], height);
    // Must follow both writes, since the sum covers the new sizes.
    putBigEndian(&png[29], crc32(&png[12], 17));
    return png;
}

} // namespace fixtures
