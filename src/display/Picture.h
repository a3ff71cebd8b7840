#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace display {

/// A picture: a small pixel buffer in premultiplied ARGB32 (the byte order Cairo's
/// CAIRO_FORMAT_ARGB32 uses on this machine: one native-endian uint32_t per pixel,
/// 0xAARRGGBB), rows packed with no padding, so a renderer can wrap it without copying.
/// Pictures are shared and never change once made, so a Bitmap, a cache and a worker
/// thread that decoded it can all hold the same one.
///
///     auto pic = display::Picture::make(120, 120, 0xFFFFFFFF); // white 120 x 120
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // width * height entries

    static std::shared_ptr<Picture> make(int w, int h, uint32_t fill = 0) {
        auto p = std::make_shared<Picture>();
        p->width = w;
        p->height = h;
        p->pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), fill);
        return p;
    }
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    int stride() const { return width * 4; }
};

using PicturePtr = std::shared_ptr<const Picture>;

} // namespace display
