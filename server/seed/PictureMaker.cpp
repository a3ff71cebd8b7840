#include "seed/PictureMaker.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace orvessa::seed {

namespace {

// 5 x 7 block letters, one string of 7 rows of 5 cells per glyph.
const char* glyph(char c) {
    switch (c) {
    case 'A': return " ### #   ##   #######   ##   ##   #";
    case 'B': return "#### #   ##   ##### #   ##   ##### ";
    case 'C': return " ### #   ##    #    #    #   # ### ";
    case 'D': return "#### #   ##   ##   ##   ##   ##### ";
    case 'E': return "######    #    #### #    #    #####";
    case 'F': return "######    #    #### #    #    #    ";
    case 'G': return " ### #   ##    # ####   ##   # ####";
    case 'H': return "#   ##   ##   #######   ##   ##   #";
    case 'I': return " ###   #    #    #    #    #   ### ";
    case 'J': return "  ###   #    #    #    ##   # ###  ";
    case 'K': return "#   ##  # # #  ##   # #  #  # #   #";
    case 'L': return "#    #    #    #    #    #    #####";
    case 'M': return "#   ### # ## # ##   ##   ##   ##   #";
    case 'N': return "#   ###  ## # ##  ###   ##   ##   #";
    case 'O': return " ### #   ##   ##   ##   ##   # ### ";
    case 'P': return "#### #   ##   ##### #    #    #    ";
    case 'Q': return " ### #   ##   ##   ## # ##  #  ## #";
    case 'R': return "#### #   ##   ##### # #  #  # #   #";
    case 'S': return " ####    #     ###     #    #####  ";
    case 'T': return "#####  #    #    #    #    #    #  ";
    case 'U': return "#   ##   ##   ##   ##   ##   # ### ";
    case 'V': return "#   ##   ##   ##   ##   # # #   #  ";
    case 'W': return "#   ##   ##   ## # ## # ## # # # # ";
    case 'X': return "#   ##   # # #   #   # # #   ##   #";
    case 'Y': return "#   ##   # # #   #    #    #    #  ";
    case 'Z': return "#####    #   #   #   #   #    #####";
    case '0': return " ### #   ##  ### # ###  ##   # ### ";
    case '1': return "  #   ##    #    #    #    #   ### ";
    case '2': return " ### #   #    #   #   #   #   #####";
    case '3': return "#####   #   #     #     ##   # ### ";
    case '4': return "   #   ##  # # #  # #####   #    # ";
    case '5': return "######    ####     #    ##   # ### ";
    case '6': return "  ##  #   #    #### #   ##   # ### ";
    case '7': return "#####    #   #   #   #    #    #   ";
    case '8': return " ### #   ##   # ### #   ##   # ### ";
    case '9': return " ### #   ##   # ####    #   #  ##  ";
    case '-': return "               ###               ";
    case '.': return "                          ##   ## ";
    case '&': return " ##  #  # # #   #   # # ##  #  ## #";
    case '\'': return "  #    #   #                       ";
    case ' ': return "                                   ";
    default: return nullptr;
    }
}

struct Canvas {
    int w, h;
    std::vector<float> px;  // RGB, 0..255
    void blend(int x, int y, Rgb c, float a) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        float* p = &px[static_cast<std::size_t>((y * w + x) * 3)];
        p[0] += (c.r - p[0]) * a;
        p[1] += (c.g - p[1]) * a;
        p[2] += (c.b - p[2]) * a;
    }
};

std::uint32_t next(std::uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

void drawTitle(Canvas& cv, const std::string& title) {
    std::string text;
    for (char c : title) {
        char u = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        if (glyph(u)) text += u;
    }
    if (text.empty()) return;
    // Cells as large as fit in 80% of the width and a quarter of the height.
    int columns = static_cast<int>(text.size()) * 6 - 1;
    int cell = std::max(1, std::min(cv.w * 8 / 10 / columns, cv.h / 4 / 7));
    int x0 = (cv.w - columns * cell) / 2;
    int y0 = (cv.h - 7 * cell) / 2;
    Rgb white{255, 255, 255};
    Rgb shadow{0, 0, 0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* g = glyph(text[i]);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                std::size_t k = static_cast<std::size_t>(row * 5 + col);
                if (k >= std::char_traits<char>::length(g) || g[k] != '#') continue;
                int gx = x0 + (static_cast<int>(i) * 6 + col) * cell;
                int gy = y0 + row * cell;
                int off = std::max(1, cell / 4);
                for (int y = 0; y < cell; ++y)
                    for (int x = 0; x < cell; ++x) {
                        cv.blend(gx + x + off, gy + y + off, shadow, 0.18f);
                    }
                for (int y = 0; y < cell; ++y)
                    for (int x = 0; x < cell; ++x) cv.blend(gx + x, gy + y, white, 0.95f);
            }
    }
}

}  // namespace

std::vector<unsigned char> makeJpeg(const PictureSpec& spec, int quality) {
    Canvas cv{spec.width, spec.height, std::vector<float>(static_cast<std::size_t>(spec.width * spec.height * 3))};
    // Diagonal blend from one colour to the other.
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) {
            float t = (static_cast<float>(x) / cv.w + static_cast<float>(y) / cv.h) / 2;
            float* p = &cv.px[static_cast<std::size_t>((y * cv.w + x) * 3)];
            p[0] = spec.from.r + (spec.to.r - spec.from.r) * t;
            p[1] = spec.from.g + (spec.to.g - spec.from.g) * t;
            p[2] = spec.from.b + (spec.to.b - spec.from.b) * t;
        }
    std::uint32_t s = spec.seed * 2654435761u + 7;
    for (int i = 0; i < 5; ++i) {
        float cx = static_cast<float>(next(s) % static_cast<std::uint32_t>(cv.w));
        float cy = static_cast<float>(next(s) % static_cast<std::uint32_t>(cv.h));
        float r = static_cast<float>(std::min(cv.w, cv.h)) * (0.2f + static_cast<float>(next(s) % 40) / 100.0f);
        for (int y = std::max(0, static_cast<int>(cy - r)); y < std::min(cv.h, static_cast<int>(cy + r)); ++y)
            for (int x = std::max(0, static_cast<int>(cx - r)); x < std::min(cv.w, static_cast<int>(cx + r)); ++x) {
                float d = std::hypot(x - cx, y - cy);
                if (d < r) cv.blend(x, y, Rgb{255, 255, 255}, 0.10f * std::min(1.0f, (r - d) / 3));
            }
    }
    drawTitle(cv, spec.title);

    std::vector<unsigned char> rgb(cv.px.size());
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<unsigned char>(std::clamp(std::lround(cv.px[i]), 0L, 255L));

    tjhandle tj = tjInitCompress();
    if (!tj) throw std::runtime_error("cannot start the JPEG encoder");
    unsigned char* out = nullptr;
    unsigned long size = 0;
    int rc = tjCompress2(tj, rgb.data(), cv.w, 0, cv.h, TJPF_RGB, &out, &size, TJSAMP_420, quality, TJFLAG_FASTDCT);
    std::vector<unsigned char> bytes;
    if (rc == 0) bytes.assign(out, out + size);
    tjFree(out);
    tjDestroy(tj);
    if (rc != 0) throw std::runtime_error("JPEG encoding failed");
    return bytes;
}

void writeJpeg(const std::string& path, const PictureSpec& spec) {
    auto bytes = makeJpeg(spec);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace orvessa::seed
