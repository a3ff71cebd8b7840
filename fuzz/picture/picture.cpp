// A picture as the server sends it (opening pictures, banners, photos), decoded the way the
// app decodes every downloaded picture. What comes out is a premultiplied picture of at most
// the allowed size, or nothing.

#include <spdlog/spdlog.h>

#include <span>

#include "platform/PictureDecoder.h"
#include "support/Fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    spdlog::set_level(spdlog::level::off);
    const auto picture = platform::decodePicture(std::span<const std::uint8_t>(data, size));
    if (!picture) return 0;
    const auto& p = **picture;
    FUZZ_CHECK(p.width > 0 && p.height > 0);
    FUZZ_CHECK(p.width <= platform::kMaxPictureSide && p.height <= platform::kMaxPictureSide);
    FUZZ_CHECK(p.pixels.size() == static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
    for (const auto px : p.pixels) {
        const auto a = px >> 24;
        FUZZ_CHECK(((px >> 16) & 0xFF) <= a && ((px >> 8) & 0xFF) <= a && (px & 0xFF) <= a);
    }
    return 0;
}
