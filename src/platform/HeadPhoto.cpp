/*
 * Turns the bytes of a chosen photo into a square head picture. headPhoto leads: a JPEG is decoded
 * at a reduced scale, other files and failed reductions go to decodePicture, orient then
 * rearranges the pixels, and centreSquare averages the middle square. The orientation comes from a
 * separate walk over the JPEG's segments, where malformed data counts as 1, upright. The functions
 * share no state.
 */
#include "platform/HeadPhoto.h"

#include "platform/PictureDecoder.h"

#include <spdlog/spdlog.h>
#include <turbojpeg.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace platform {

namespace {

// Reads the TIFF structure of an Exif block with every offset checked against its end.
class Tiff {
public:
    Tiff(std::span<const std::uint8_t> data, bool bigEndian) : data_(data), big_(bigEndian) {}
    // Two bytes in the block's byte order, or nothing if they reach past its end: 01 12 is 0x0112
    // big-endian and 0x1201 little-endian.
    std::optional<std::uint32_t> u16(std::size_t at) const {
        if (at + 2 > data_.size()) return std::nullopt;
        return big_ ? (data_[at] << 8) | data_[at + 1] : data_[at] | (data_[at + 1] << 8);
    }
    std::optional<std::uint32_t> u32(std::size_t at) const {
        // The high half comes first only in big-endian data. Little-endian 08 00 00 00 has hi 0
        // from at + 2 and lo 8 from at, which gives 8.
        auto hi = u16(big_ ? at : at + 2), lo = u16(big_ ? at + 2 : at);
        if (!hi || !lo) return std::nullopt;
        return (*hi << 16) | *lo;
    }

private:
    std::span<const std::uint8_t> data_;
    bool big_;
};

constexpr std::uint32_t kOrientationTag = 0x0112;

// Searches the first directory of the TIFF data. Offsets count from the byte-order mark, so `tiff`
// must begin there.
int orientationInExif(std::span<const std::uint8_t> tiff) {
    if (tiff.size() < 8) return 1;
    bool big = false;
    if (tiff[0] == 'M' && tiff[1] == 'M')
        big = true;
    else if (!(tiff[0] == 'I' && tiff[1] == 'I'))
        return 1;
    Tiff t(tiff, big);
    auto ifd = t.u32(4);
    if (!ifd) return 1;
    auto count = t.u16(*ifd);
    if (!count) return 1;
    for (std::uint32_t i = 0; i < *count; ++i) {
        // A directory is a two-byte count followed by 12-byte entries: with the directory at 8,
        // entry 2 starts at 8 + 2 + 24 = 34.
        const std::size_t entry = *ifd + 2 + 12 * static_cast<std::size_t>(i);
        auto tag = t.u16(entry);
        if (!tag) return 1;
        if (*tag != kOrientationTag) continue;
        // The value follows tag, type and count (2 + 2 + 4 bytes); a 16-bit one fills the first
        // two bytes of its field in either byte order.
        auto value = t.u16(entry + 8);
        return value && *value >= 1 && *value <= 8 ? static_cast<int>(*value) : 1;
    }
    return 1;
}

} // namespace

int exifOrientation(std::span<const std::uint8_t> file) {
    if (file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8) return 1;
    std::size_t at = 2;
    while (at + 4 <= file.size()) {
        if (file[at] != 0xFF) return 1;
        const std::uint8_t marker = file[at + 1];
        // The image data starts: no Exif block came before it.
        if (marker == 0xDA || marker == 0xD9) return 1;
        // The length counts its own two bytes but not the marker: at 2 with length 16, the body is
        // the 14 bytes from 6 and the next marker is at 20. Below 2, length - 2 would wrap around.
        const std::size_t length = (file[at + 2] << 8) | file[at + 3];
        if (length < 2 || at + 2 + length > file.size()) return 1;
        auto body = file.subspan(at + 4, length - 2);
        static constexpr std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
        // Segments with this marker can carry other metadata, so one without the Exif signature is
        // passed over.
        if (marker == 0xE1 && body.size() >= 6 && std::equal(kExif, kExif + 6, body.begin()))
            return orientationInExif(body.subspan(6));
        at += 2 + length;
    }
    return 1;
}

display::PicturePtr orient(const display::PicturePtr& picture, int orientation) {
    // The same picture is returned, not a copy, and null passes through.
    if (!picture || orientation <= 1 || orientation > 8) return picture;
    const int w = picture->width, h = picture->height;
    const bool swap = orientation >= 5;
    auto out = display::Picture::make(swap ? h : w, swap ? w : h);
    for (int y = 0; y < out->height; ++y)
        for (int x = 0; x < out->width; ++x) {
            int sx = x, sy = y;
            // Works back from each output pixel to the source pixel it shows, so each is set once.
            // 2 and 4 mirror, 3 is a half turn, 5 and 7 mirror across a diagonal, 6 and 8 are
            // quarter turns.
            switch (orientation) {
                case 2:
                    sx = w - 1 - x;
                    break;
                case 3:
                    sx = w - 1 - x, sy = h - 1 - y;
                    break;
                case 4:
                    sy = h - 1 - y;
                    break;
                case 5:
                    sx = y, sy = x;
                    break;
                case 6:
                    // A 4 x 3 source gives a 3 x 4 output whose top right pixel (2, 0) takes
                    // source (0, 0): a clockwise turn.
                    sx = y, sy = h - 1 - x;
                    break;
                case 7:
                    sx = w - 1 - y, sy = h - 1 - x;
                    break;
                case 8:
                    sx = w - 1 - y, sy = x;
                    break;
            }
            out->pixels[static_cast<std::size_t>(y) * out->width + x] = picture->at(sx, sy);
        }
    return out;
}

namespace {

// A premultiplied pixel laid over opaque white.
std::uint32_t overWhite(double a, double r, double g, double b) {
    // The colour already carries its alpha, so white adds just 255 - a: alpha 128 and colour 64
    // give 64 + 127 = 191.
    auto channel = [a](double c) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(c + (255 - a), 0.0, 255.0)));
    };
    return 0xFF000000u | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

} // namespace

display::PicturePtr centreSquare(const display::Picture& picture, int side) {
    auto out = display::Picture::make(side, side, 0xFFFFFFFF);
    const int w = picture.width, h = picture.height;
    if (w <= 0 || h <= 0 || side <= 0) return out;
    const int square = std::min(w, h);
    const double x0 = (w - square) / 2.0, y0 = (h - square) / 2.0;
    const double step = static_cast<double>(square) / side; // source pixels per head pixel
    // The source pixels whose centres fall in [from, from + step); at least the nearest one.
    auto span = [step](double from, int limit) {
        // For 4000 x 3000 and side 100, the first column has from 500 and step 30, giving 500 up
        // to but not including 530. The next starts at 530, so neighbours leave no gap.
        int a = static_cast<int>(std::ceil(from - 0.5));
        int b = static_cast<int>(std::ceil(from + step - 0.5));
        // When enlarging, a span may hold no centre: from 0 with step 0.5 gives 0 to 0, and the
        // pixel under its middle, 0, is taken.
        if (b <= a) a = static_cast<int>(std::floor(from + step / 2)), b = a + 1;
        return std::pair{std::clamp(a, 0, limit - 1), std::clamp(b, 1, limit)};
    };
    for (int y = 0; y < side; ++y) {
        const auto [ya, yb] = span(y0 + y * step, h);
        for (int x = 0; x < side; ++x) {
            const auto [xa, xb] = span(x0 + x * step, w);
            // Summed premultiplied, so transparent pixels add no colour; white is laid under the
            // mean.
            double a = 0, r = 0, g = 0, b = 0;
            for (int sy = ya; sy < yb; ++sy)
                for (int sx = xa; sx < xb; ++sx) {
                    const std::uint32_t p = picture.at(sx, sy);
                    a += p >> 24, r += (p >> 16) & 0xFF, g += (p >> 8) & 0xFF, b += p & 0xFF;
                }
            const double n = static_cast<double>(yb - ya) * (xb - xa);
            out->pixels[static_cast<std::size_t>(y) * side + x] = overWhite(a / n, r / n, g / n, b / n);
        }
    }
    return out;
}

namespace {

// Phone photos are often larger than any picture the app otherwise decodes: a JPEG is reduced
// by libjpeg-turbo's own scaling while it is decoded, as far as its shorter side stays at least
// `side`, so a 48-megapixel photo never needs its full size in memory.
std::optional<display::PicturePtr> decodeReducedJpeg(std::span<const std::uint8_t> file, int side) {
    tjhandle handle = tjInitDecompress();
    if (!handle) return std::nullopt;
    std::optional<display::PicturePtr> out;
    int w = 0, h = 0, subsampling = 0, colourspace = 0;
    auto* data = const_cast<unsigned char*>(file.data());
    if (tjDecompressHeader3(handle, data, file.size(), &w, &h, &subsampling, &colourspace) == 0 && w > 0 && h > 0) {
        int count = 0;
        const tjscalingfactor* factors = tjGetScalingFactors(&count);
        // Starting from full size and accepting only smaller areas means nothing is enlarged. For
        // 8000 x 6000 and side 800, 1/8 gives 1000 x 750, which is too short, while 1/4 gives 2000
        // x 1500 and qualifies.
        int bestW = w, bestH = h;
        for (int i = 0; factors && i < count; ++i) {
            const int sw = TJSCALED(w, factors[i]), sh = TJSCALED(h, factors[i]);
            if (std::min(sw, sh) >= side && sw * static_cast<long long>(sh) < bestW * static_cast<long long>(bestH))
                bestW = sw, bestH = sh;
        }
        // Checked before the pixels are allocated. If it fails, `out` stays empty and headPhoto
        // tries decodePicture.
        if (bestW <= kMaxPictureSide && bestH <= kMaxPictureSide) {
            auto picture = display::Picture::make(bestW, bestH);
            // The library writes single bytes, while a pixel is a 32-bit word with alpha on top;
            // on a little-endian machine that word lies in memory as B, G, R, A.
            constexpr int format = std::endian::native == std::endian::little ? TJPF_BGRA : TJPF_ARGB;
            if (tjDecompress2(handle, data, file.size(), reinterpret_cast<unsigned char*>(picture->pixels.data()),
                              bestW, picture->stride(), bestH, format, TJFLAG_ACCURATEDCT) == 0)
                out = picture;
            else
                spdlog::info("photo not decoded: {}", tjGetErrorStr2(handle));
        } else {
            spdlog::info("photo of {} x {} too large to reduce", w, h);
        }
    }
    // Comes after the logging above, since the error text is asked of the handle.
    tjDestroy(handle);
    return out;
}

} // namespace

std::optional<display::PicturePtr> headPhoto(std::span<const std::uint8_t> file, int side) {
    const bool jpeg = file.size() > 2 && file[0] == 0xFF && file[1] == 0xD8;
    auto decoded = jpeg ? decodeReducedJpeg(file, side) : std::nullopt;
    if (!decoded) decoded = decodePicture(file);
    if (!decoded) return std::nullopt;
    // The orientation is read from the original bytes, whichever decoder produced the pixels.
    auto upright = orient(*decoded, jpeg ? exifOrientation(file) : 1);
    return centreSquare(*upright, side);
}

} // namespace platform
