// The raw reference for the app's frame and start-up benchmarks: the masked list of 100 rows that
// frame_bench draws (title bar, rows of a picture, two texts and a heart), written straight
// against Cairo and Pango with nothing of the app's own: no display tree, no artwork files.
//
//     ref-frame [--frames N] [--photo FILE.png]
//
// Draws N frames (default 1) of a 1080 x 1920 surface, scrolling the list a little each frame as
// frame_bench does, and prints the median time of a frame after the first. With one frame it is
// the reference process for the start-up benchmark: start, draw, exit.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1080, kHeight = 1920, kRows = 100;
// Drawing is laid out on a 640-unit width: 1080 / 640 = 1.6875 pixels a unit, which makes the
// surface about 1137.8 units high.
constexpr double kScale = kWidth / 640.0;

// Takes 0xRRGGBB and sets an opaque source: 0x0ABB64 becomes 10/255, 187/255, 100/255.
void color(cairo_t* cr, unsigned rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// The caller owns the returned layout and must unref it. The absolute size is in drawing units
// rather than points, so the font map's resolution does not change it.
PangoLayout* layout(PangoContext* ctx, const std::string& text, double size, bool bold) {
    PangoLayout* l = pango_layout_new(ctx);
    PangoFontDescription* d = pango_font_description_from_string("Noto Sans CJK SC");
    pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
    if (bold) pango_font_description_set_weight(d, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(l, d);
    pango_font_description_free(d);
    pango_layout_set_text(l, text.c_str(), -1);
    return l;
}

// Only builds the path; the caller fills it. Cairo joins each arc to the end of the one before,
// which gives the straight sides, and the new sub-path keeps a line from an earlier point out of
// the shape.
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Two discs form the lobes and a four-point shape the tip, each filled on its own, so their
// overlaps stay solid. Any path left by the caller is dropped.
void heart(cairo_t* cr, bool filled) {
    color(cr, filled ? 0xE9656B : 0xDDDDDD);
    cairo_new_path(cr);
    cairo_arc(cr, 15, 18, 10, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, 33, 18, 10, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_move_to(cr, 5.6, 21.5);
    cairo_line_to(cr, 24, 42);
    cairo_line_to(cr, 42.4, 21.5);
    cairo_line_to(cr, 24, 14);
    cairo_close_path(cr);
    cairo_fill(cr);
}

struct Row {
    PangoLayout* name;
    PangoLayout* info;
};

// Holds the text and picture shared by all frames. Pango lays text out on first use, so the first
// frame also pays for the title and the visible rows, and later frames only for rows that newly
// scroll in.
struct Screen {
    PangoContext* ctx;
    PangoLayout* title;
    std::vector<Row> rows;
    cairo_surface_t* photo;

    explicit Screen(const char* photoFile) {
        ctx = pango_font_map_create_context(pango_cairo_font_map_get_default());
        title = layout(ctx, "组件一览", 34, true);
        for (int i = 0; i < kRows; ++i)
            rows.push_back({layout(ctx, "美疗师 " + std::to_string(i), 28, false),
                            layout(ctx, "从业 5 年 · 距离 " + std::to_string(i) + ".2km", 24, false)});
        photo = photoFile ? cairo_image_surface_create_from_png(photoFile) : nullptr;
        // A failed load gives an error surface rather than null, so the status must be checked
        // too. The plain square that replaces it keeps draw() free of a special case.
        if (!photo || cairo_surface_status(photo) != CAIRO_STATUS_SUCCESS) {
            if (photo) cairo_surface_destroy(photo);
            photo = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 160, 160);
            cairo_t* p = cairo_create(photo);
            cairo_set_source_rgb(p, 0.8, 0.5, 0.3);
            cairo_paint(p);
            cairo_destroy(p);
        }
    }
    ~Screen() {
        for (auto& r : rows) {
            g_object_unref(r.name);
            g_object_unref(r.info);
        }
        g_object_unref(title);
        cairo_surface_destroy(photo);
        g_object_unref(ctx);
    }

    // listY is the top of row 0 in design units, 88 being the unscrolled list just under the bar.
    // The outer save and restore undo both the scale and the clip.
    void draw(cairo_t* cr, double listY) {
        color(cr, 0xF5F5F5);
        cairo_paint(cr);
        cairo_save(cr);
        cairo_scale(cr, kScale, kScale);
        color(cr, 0x0ABB64);
        cairo_rectangle(cr, 0, 0, 640, 88);
        cairo_fill(cr);
        color(cr, 0xFFFFFF);
        int tw = 0, th = 0;
        pango_layout_get_size(title, &tw, &th);
        // Pango sizes are divided by PANGO_SCALE to get units, then centred in a 400-wide box from
        // x = 120: a title 136 wide starts at 120 + 264 / 2 = 252.
        cairo_move_to(cr, 120 + (400 - tw / double(PANGO_SCALE)) / 2, (88 - th / double(PANGO_SCALE)) / 2);
        pango_cairo_show_layout(cr, title);
        cairo_set_line_width(cr, 4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, 48, 26);
        cairo_line_to(cr, 30, 44);
        cairo_line_to(cr, 48, 62);
        cairo_stroke(cr);
        cairo_move_to(cr, 552 + 44, 28);
        cairo_line_to(cr, 552 + 44, 60);
        // Moving without drawing starts a second bar in the same path, so one stroke paints the
        // whole plus sign, centred on (596, 44).
        cairo_move_to(cr, 552 + 28, 44);
        cairo_line_to(cr, 552 + 60, 44);
        cairo_stroke(cr);

        // The list, clipped to the area under the title bar; rows outside it are skipped.
        const double top = 88, bottom = 1137;
        cairo_rectangle(cr, 0, top, 640, bottom - top);
        cairo_clip(cr);
        for (int i = 0; i < kRows; ++i) {
            double y = listY + 120.0 * i;
            // With listY = 88, row 8 starts at 1048 and is drawn, while row 9 starts at 1168 and
            // is skipped. Partly visible rows are drawn and cut by the clip.
            if (y + 120 <= top || y >= bottom) continue;
            cairo_save(cr);
            cairo_translate(cr, 0, y);
            color(cr, 0xFFFFFF);
            cairo_rectangle(cr, 0, 0, 640, 120);
            cairo_fill(cr);
            color(cr, 0xEEEEEE);
            roundRect(cr, 30, 20, 80, 80, 8);
            cairo_fill(cr);
            cairo_save(cr);
            cairo_translate(cr, 30, 20);
            cairo_scale(cr, 80.0 / cairo_image_surface_get_width(photo), 80.0 / cairo_image_surface_get_height(photo));
            cairo_set_source_surface(cr, photo, 0, 0);
            // Must follow the call that sets the source, since that makes a new pattern with the
            // default filter.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
            cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(photo), cairo_image_surface_get_height(photo));
            cairo_fill(cr);
            cairo_restore(cr);
            color(cr, 0x333333);
            cairo_move_to(cr, 130, 18);
            pango_cairo_show_layout(cr, rows[i].name);
            color(cr, 0x999999);
            cairo_move_to(cr, 130, 64);
            pango_cairo_show_layout(cr, rows[i].info);
            cairo_save(cr);
            cairo_translate(cr, 560, 36);
            // Odd rows get the filled red heart, even rows the grey one.
            heart(cr, i % 2);
            cairo_restore(cr);
            color(cr, 0xEEEEEE);
            cairo_rectangle(cr, 0, 119, 640, 1);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        cairo_restore(cr);
    }
};

} // namespace

int main(int argc, char** argv) {
    int frames = 1;
    const char* photo = nullptr;
    for (int i = 1; i < argc; ++i) {
        // An option given last without its value falls through to the usage message and exit code
        // 2. A count that is zero, negative or not a number becomes 1.
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--photo") && i + 1 < argc)
            photo = argv[++i];
        else {
            std::fprintf(stderr, "usage: ref-frame [--frames N] [--photo FILE.png]\n");
            return 2;
        }
    }
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    // Built before the timed loop, so loading the picture is not part of any frame's time.
    Screen screen(photo);
    std::vector<double> ms;
    double y = 88;
    for (int f = 0; f < frames; ++f) {
        auto start = std::chrono::steady_clock::now();
        cairo_t* cr = cairo_create(target);
        screen.draw(cr, y);
        cairo_destroy(cr);
        // Finishes pending drawing before the clock is read, so its cost counts towards this
        // frame.
        cairo_surface_flush(target);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // Scrolls up 7 units a frame. After 727 steps y is -5001 and the next frame starts again
        // at 88; the 12000-unit list still fills the area at that point.
        y = y > -5000 ? y - 7 : 88;
    }
    if (frames > 1) {
        std::vector<double> later(ms.begin() + 1, ms.end());
        // Only the middle element needs to be in its sorted place. With 5 frames there are 4 later
        // times, and index 2 picks the upper of the two middle ones.
        std::nth_element(later.begin(), later.begin() + later.size() / 2, later.end());
        std::printf("first frame %.3f ms, median of the next %zu: %.3f ms\n", ms[0], later.size(),
                    later[later.size() / 2]);
    }
    cairo_surface_destroy(target);
    return 0;
}
