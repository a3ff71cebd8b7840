/*
 * Paints small demo pictures in memory and turns them into JPEG bytes or files. makeJpeg fills a
 * float RGB Canvas with a colour blend, lightens it with circles placed from the seed, has
 * drawTitle lay the text on top, then rounds to bytes and compresses. The title must come after
 * the circles, or they would tint it. writeJpeg adds only the folder and file handling.
 */
#include "seed/PictureMaker.h"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace orvessa::seed {

namespace {

struct Canvas {
    int w, h;
    std::vector<float> px; // RGB, 0..255
    // Moves a pixel towards c by the share a: 200 towards 255 at 0.1 gives 205.5. Points off the
    // canvas are ignored.
    void blend(int x, int y, Rgb c, float a) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        float* p = &px[static_cast<std::size_t>((y * w + x) * 3)];
        p[0] += (c.r - p[0]) * a;
        p[1] += (c.g - p[1]) * a;
        p[2] += (c.b - p[2]) * a;
    }
};

// A linear congruential step that wraps at 32 bits. The low bits of such a generator repeat in
// short cycles, so the lowest eight are dropped.
std::uint32_t next(std::uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

// The title in white Noto Sans CJK, centred, one line per "\n", the first line large and bold,
// over a soft shadow; drawn by Pango onto the finished field.
void drawTitle(Canvas& cv, const std::string& title) {
    if (title.empty()) return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cv.w, cv.h);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    cairo_surface_flush(surface);
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) {
            const float* p = &cv.px[static_cast<std::size_t>((y * cv.w + x) * 3)];
            // Cairo rows are stride bytes apart, which can be more than w * 4, and each pixel is
            // one native-endian 32-bit word.
            auto* d = reinterpret_cast<std::uint32_t*>(data + y * stride) + x;
            auto ch = [](float v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
            *d = 0xFF000000u | (ch(p[0]) << 16) | (ch(p[1]) << 8) | ch(p[2]);
        }
    cairo_surface_mark_dirty(surface);
    cairo_t* cr = cairo_create(surface);

    const auto cut = title.find('\n');
    const std::string head = title.substr(0, cut);
    const std::string rest = cut == std::string::npos ? std::string() : title.substr(cut + 1);
    // At 300 by 200 this is min(42, 40) = 40, so the first line is set at 40 points and the rest
    // at 16.
    const int base = std::max(12, std::min(cv.w / 7, cv.h / 5));
    std::string markup = "<span font_weight=\"bold\" font_size=\"" + std::to_string(base * PANGO_SCALE) + "\">";
    // The layout parses markup, so a raw "&" or "<" in the title would break it.
    gchar* escaped = g_markup_escape_text(head.c_str(), -1);
    markup += escaped;
    g_free(escaped);
    markup += "</span>";
    if (!rest.empty()) {
        escaped = g_markup_escape_text(rest.c_str(), -1);
        markup += "\n<span font_size=\"" + std::to_string(base * PANGO_SCALE * 4 / 10) + "\">" + escaped + "</span>";
        g_free(escaped);
    }
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK SC");
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    // At width 300 lines wrap at 270 pixels, and x0 = 15 leaves equal margins on both sides.
    pango_layout_set_width(layout, cv.w * 9 / 10 * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_markup(layout, markup.c_str(), -1);
    int lw = 0, lh = 0;
    pango_layout_get_pixel_size(layout, &lw, &lh);
    const double x0 = cv.w / 20.0, y0 = (cv.h - lh) / 2.0;
    // At base 40 the shadow sits 1.67 pixels down and to the right. It is drawn first so that the
    // white text covers it.
    const double off = std::max(1.0, base / 24.0);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
    cairo_move_to(cr, x0 + off, y0 + off);
    pango_cairo_show_layout(cr, layout);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.96);
    cairo_move_to(cr, x0, y0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_destroy(cr);
    // Pending drawing must reach the pixel memory before it is read back.
    cairo_surface_flush(surface);

    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) {
            const std::uint32_t v = *(reinterpret_cast<const std::uint32_t*>(data + y * stride) + x);
            float* p = &cv.px[static_cast<std::size_t>((y * cv.w + x) * 3)];
            p[0] = static_cast<float>((v >> 16) & 0xFF);
            p[1] = static_cast<float>((v >> 8) & 0xFF);
            p[2] = static_cast<float>(v & 0xFF);
        }
    cairo_surface_destroy(surface);
}

} // namespace

std::vector<unsigned char> makeJpeg(const PictureSpec& pic, int quality) {
    Canvas cv{pic.width, pic.height, std::vector<float>(static_cast<std::size_t>(pic.width * pic.height * 3))};
    // Diagonal blend from one colour to the other.
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) {
            float t = (static_cast<float>(x) / cv.w + static_cast<float>(y) / cv.h) / 2;
            float* p = &cv.px[static_cast<std::size_t>((y * cv.w + x) * 3)];
            p[0] = pic.from.r + (pic.to.r - pic.from.r) * t;
            p[1] = pic.from.g + (pic.to.g - pic.from.g) * t;
            p[2] = pic.from.b + (pic.to.b - pic.from.b) * t;
        }
    // Multiplying spreads neighbouring seeds far apart. The same seed and size give the same
    // circles as long as cx, cy and r are drawn in this order.
    std::uint32_t s = pic.seed * 2654435761u + 7;
    for (int i = 0; i < 5; ++i) {
        float cx = static_cast<float>(next(s) % static_cast<std::uint32_t>(cv.w));
        float cy = static_cast<float>(next(s) % static_cast<std::uint32_t>(cv.h));
        // The radius is 0.20 to 0.59 of the shorter side, so 40 to 118 pixels for a side of 200.
        float r = static_cast<float>(std::min(cv.w, cv.h)) * (0.2f + static_cast<float>(next(s) % 40) / 100.0f);
        for (int y = std::max(0, static_cast<int>(cy - r)); y < std::min(cv.h, static_cast<int>(cy + r)); ++y)
            for (int x = std::max(0, static_cast<int>(cx - r)); x < std::min(cv.w, static_cast<int>(cx + r)); ++x) {
                float d = std::hypot(x - cx, y - cy);
                // The tint fades over the last 3 pixels to soften the edge: full 0.10 at r - 3,
                // 0.05 at r - 1.5.
                if (d < r) cv.blend(x, y, Rgb{255, 255, 255}, 0.10f * std::min(1.0f, (r - d) / 3));
            }
    }
    drawTitle(cv, pic.title);

    std::vector<unsigned char> rgb(cv.px.size());
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<unsigned char>(std::clamp(std::lround(cv.px[i]), 0L, 255L));

    tjhandle tj = tjInitCompress();
    if (!tj) throw std::runtime_error("cannot start the JPEG encoder");
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // A null out makes TurboJPEG allocate the buffer, and pitch 0 means rows without padding. The
    // bytes are copied and both resources released before the error is thrown, so a failure leaks
    // nothing.
    int rc = tjCompress2(tj, rgb.data(), cv.w, 0, cv.h, TJPF_RGB, &out, &size, TJSAMP_420, quality, TJFLAG_FASTDCT);
    std::vector<unsigned char> bytes;
    if (rc == 0) bytes.assign(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    if (rc != 0) throw std::runtime_error("JPEG encoding failed");
    return bytes;
}

// Encodes before opening the file, so a failed encoding leaves an existing picture untouched. A
// failed open is caught by the check after the write, since writing to an unopened stream sets its
// error state.
void writeJpeg(const std::string& path, const PictureSpec& pic) {
    auto bytes = makeJpeg(pic);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

} // namespace orvessa::seed

#if defined(ORVESSA_ASAN)
// Fontconfig (behind Pango) keeps its font caches for the life of the process and never frees
// them; the leak checker is told to ignore exactly those allocations.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
