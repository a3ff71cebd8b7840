#include "platform/PictureDecoder.h"

#include "platform/StbImage.h"

#include <spdlog/spdlog.h>
#include <turbojpeg.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <vector>

namespace platform {

namespace {

std::uint32_t premultiplied(const std::uint8_t* rgba) {
    std::uint32_t a = rgba[3];
    auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | scale(rgba[0]) << 16 | scale(rgba[1]) << 8 | scale(rgba[2]);
}

// What stb_image takes for a JPEG: FF, any number of fill FFs, D8.
bool looksLikeJpeg(std::span<const std::uint8_t> bytes) {
    size_t soi = 0;
    while (soi < bytes.size() && bytes[soi] == 0xFF) ++soi;
    return soi > 0 && soi < bytes.size() && bytes[soi] == 0xD8;
}

// JPEGs go to libjpeg-turbo: the stb_image of this system reads and writes outside its
// Huffman tables on crafted JPEGs. Warnings (a picture cut short) still give the picture.
std::optional<display::PicturePtr> decodeJpeg(std::span<const std::uint8_t> bytes) {
    tjhandle tj = tjInitDecompress();
    if (!tj) return std::nullopt;
    std::optional<display::PicturePtr> out;
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    const auto size = static_cast<unsigned long>(bytes.size());
    if (tjDecompressHeader3(tj, bytes.data(), size, &width, &height, &subsamp, &colorspace) != 0) {
        spdlog::debug("picture not readable: {}", tjGetErrorStr2(tj));
    } else if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
        spdlog::debug("picture refused: {} x {} is larger than allowed", width, height);
    } else {
        const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
        const auto count = static_cast<size_t>(width) * static_cast<size_t>(height);
        auto picture = std::make_shared<display::Picture>();
        picture->width = width;
        picture->height = height;
        picture->pixels.resize(count);
        // A JPEG is opaque, so its pixels are already premultiplied: the decoder writes them
        // straight in the picture's own order (0xAARRGGBB in native byte order, alpha 0xFF).
        // Only CMYK goes through a buffer of its own, to be turned into colours.
        std::vector<std::uint8_t> cmykPixels(cmyk ? count * 4 : 0);
        constexpr int native = std::endian::native == std::endian::little ? TJPF_BGRA : TJPF_ARGB;
        auto* into = cmyk ? cmykPixels.data() : reinterpret_cast<std::uint8_t*>(picture->pixels.data());
        const int rc =
            tjDecompress2(tj, bytes.data(), size, into, width, 0, height, cmyk ? TJPF_CMYK : native, TJFLAG_LIMITSCANS);
        if (rc != 0 && tjGetErrorCode(tj) != TJERR_WARNING) {
            spdlog::debug("picture not decodable: {}", tjGetErrorStr2(tj));
        } else {
            for (size_t i = 0; cmyk && i < count; ++i) {
                std::uint8_t* p = cmykPixels.data() + i * 4;
                // Adobe CMYK as stored (inverted): each colour is C, M, Y times K.
                const unsigned k = p[3];
                for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((p[c] * k + 127) / 255);
                p[3] = 255;
                picture->pixels[i] = premultiplied(p);
            }
            out = display::PicturePtr(std::move(picture));
        }
    }
    tjDestroy(tj);
    return out;
}

// The decoder sizes its buffer for a PNG's picture data by the length each chunk declares,
// before it reads the chunk, so 50 bytes declaring 2 GB would cost 2 GB. A PNG whose chunks do
// not all lie within the bytes (up to IEND) cannot decode anyway and is refused first.
bool pngChunksFit(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < sizeof signature || !std::equal(signature, signature + sizeof signature, bytes.begin()))
        return true;
    size_t pos = sizeof signature;
    while (pos + 8 <= bytes.size()) {
        const std::uint64_t length = std::uint64_t{bytes[pos]} << 24 | std::uint64_t{bytes[pos + 1]} << 16 |
                                     std::uint64_t{bytes[pos + 2]} << 8 | bytes[pos + 3];
        const bool end =
            bytes[pos + 4] == 'I' && bytes[pos + 5] == 'E' && bytes[pos + 6] == 'N' && bytes[pos + 7] == 'D';
        if (pos + 12 + length > bytes.size()) return false; // length, type, data, CRC
        if (end) return true;
        pos += 12 + length;
    }
    return false;
}

} // namespace

std::optional<display::PicturePtr> decodePicture(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
    if (looksLikeJpeg(bytes)) return decodeJpeg(bytes);
    if (!pngChunksFit(bytes)) {
        spdlog::debug("picture refused: a PNG chunk runs past the end of the bytes");
        return std::nullopt;
    }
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
