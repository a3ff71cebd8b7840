#include "util/Jpeg.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace orvessa::util {

namespace {

unsigned byteAt(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// Where the entropy-coded data that starts at `i` ends: at the first marker that is neither a
// stuffed zero nor a restart marker.
std::size_t afterScan(std::string_view s, std::size_t i) {
    while (i + 1 < s.size()) {
        if (byteAt(s, i) != 0xFF) {
            ++i;
            continue;
        }
        unsigned next = byteAt(s, i + 1);
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
            i += 2;
            continue;
        }
        if (next == 0xFF) { // fill byte before a marker
            ++i;
            continue;
        }
        return i;
    }
    return s.size();
}

struct Handle {
    void operator()(void* tj) const { tjDestroy(tj); }
};
using TjHandle = std::unique_ptr<void, Handle>;

} // namespace

bool wholeJpeg(std::string_view s) {
    if (s.size() < 4 || byteAt(s, 0) != 0xFF || byteAt(s, 1) != 0xD8) return false;
    std::size_t i = 2;
    while (i < s.size()) {
        if (byteAt(s, i) != 0xFF) return false;
        while (i < s.size() && byteAt(s, i) == 0xFF) ++i; // fill bytes
        if (i >= s.size()) return false;
        unsigned marker = byteAt(s, i++);
        if (marker == 0xD9) return i == s.size();
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue; // no length
        if (marker == 0x00 || marker == 0xD8 || i + 2 > s.size()) return false;
        std::size_t length = byteAt(s, i) << 8 | byteAt(s, i + 1);
        if (length < 2 || i + length > s.size()) return false;
        i += length;
        if (marker == 0xDA) i = afterScan(s, i);
    }
    return false; // no end marker: cut off
}

SquarePhoto squarePhoto(std::string_view body, int side, std::size_t maxPixels) {
    SquarePhoto refused;
    if (!wholeJpeg(body)) return refused;
    const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
    const auto size = static_cast<unsigned long>(body.size());
    TjHandle dec(tjInitDecompress());
    if (!dec) return refused;
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(dec.get(), bytes, size, &w, &h, &subsamp, &colorspace) != 0 || w <= 0 || h <= 0)
        return refused;
    if (static_cast<std::size_t>(w) * static_cast<std::size_t>(h) > maxPixels) {
        refused.refusal = PhotoRefusal::tooManyPixels;
        return refused;
    }
    // The decoder scales by eighths for free: the smallest picture whose short side still covers
    // the square, so a large photo is never held whole.
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    int sw = w, sh = h;
    for (int k = 0; factors && k < count; ++k) {
        int fw = TJSCALED(w, factors[k]), fh = TJSCALED(h, factors[k]);
        if (std::min(fw, fh) >= side && static_cast<long long>(fw) * fh < static_cast<long long>(sw) * sh) {
            sw = fw;
            sh = fh;
        }
    }
    std::vector<unsigned char> rgb(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh) * 3);
    if (tjDecompress2(dec.get(), bytes, size, rgb.data(), sw, 0, sh, TJPF_RGB, TJFLAG_STOPONWARNING) != 0)
        return refused;

    // The middle square, each output pixel the mean of the source pixels it covers (or the
    // nearest one when the picture is smaller than the square).
    const int cut = std::min(sw, sh);
    const int x0 = (sw - cut) / 2, y0 = (sh - cut) / 2;
    std::vector<unsigned char> square(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 3);
    for (int y = 0; y < side; ++y) {
        int ya = y0 + static_cast<int>(static_cast<long long>(y) * cut / side);
        int yb = std::max(ya + 1, y0 + static_cast<int>(static_cast<long long>(y + 1) * cut / side));
        for (int x = 0; x < side; ++x) {
            int xa = x0 + static_cast<int>(static_cast<long long>(x) * cut / side);
            int xb = std::max(xa + 1, x0 + static_cast<int>(static_cast<long long>(x + 1) * cut / side));
            unsigned long sum[3] = {0, 0, 0};
            for (int yy = ya; yy < yb; ++yy)
                for (int xx = xa; xx < xb; ++xx)
                    for (int ch = 0; ch < 3; ++ch) sum[ch] += rgb[(static_cast<std::size_t>(yy) * sw + xx) * 3 + ch];
            const unsigned long n = static_cast<unsigned long>(yb - ya) * static_cast<unsigned long>(xb - xa);
            for (int ch = 0; ch < 3; ++ch)
                square[(static_cast<std::size_t>(y) * side + x) * 3 + ch] = static_cast<unsigned char>(sum[ch] / n);
        }
    }

    TjHandle enc(tjInitCompress());
    if (!enc) return refused;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    if (tjCompress2(enc.get(), square.data(), side, 0, side, TJPF_RGB, &out, &outSize, TJSAMP_420, 85, 0) != 0) {
        tjFree(out);
        return refused;
    }
    SquarePhoto made;
    made.jpeg.emplace(reinterpret_cast<const char*>(out), outSize);
    tjFree(out);
    return made;
}

} // namespace orvessa::util
