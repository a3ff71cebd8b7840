#include "platform/PictureDecoder.h"

#include "platform/StbImage.h"

#include <spdlog/spdlog.h>

#include <climits>

namespace platform {

namespace {

std::uint32_t premultiplied(const std::uint8_t* rgba) {
    std::uint32_t a = rgba[3];
    auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | scale(rgba[0]) << 16 | scale(rgba[1]) << 8 | scale(rgba[2]);
}

} // namespace

std::optional<display::PicturePtr> decodePicture(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
    int size = static_cast<int>(bytes.size());
    int width = 0, height = 0;
    if (!stb::info(bytes.data(), size, width, height)) {
        spdlog::debug("picture not readable: {}", stb::lastError());
        return std::nullopt;
    }
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
        spdlog::debug("picture refused: {} x {} is larger than allowed", width, height);
        return std::nullopt;
    }
    std::uint8_t* rgba = stb::loadRgba(bytes.data(), size, width, height);
    if (!rgba) {
        spdlog::debug("picture not decodable: {}", stb::lastError());
        return std::nullopt;
    }
    auto picture = std::make_shared<display::Picture>();
    picture->width = width;
    picture->height = height;
    picture->pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < picture->pixels.size(); ++i) picture->pixels[i] = premultiplied(rgba + i * 4);
    stb::release(rgba);
    return display::PicturePtr(std::move(picture));
}

void PictureDecoder::decode(Bytes bytes, Callback done) {
    worker_.run<std::optional<display::PicturePtr>>([bytes = std::move(bytes)] { return decodePicture(bytes); },
                                                    std::move(done));
}

} // namespace platform
