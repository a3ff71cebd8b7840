/*
 * Draws a receipt from top to bottom on one fixed-size PDF page: heading band, rows, total and
 * footer share a single cairo context. A running y carries the layout, because a row's height is
 * known only once Pango has measured its value. The drawing helpers set their own colour, so the
 * order of calls leaves no stale one behind. The result is settled only after the surface is
 * finished.
 */
#include "render/PdfReceipts.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#if defined(ORVESSA_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <system_error>

namespace render {

namespace {

// A5 in points; the page is laid out on the design's 8-unit grid scaled to it.
constexpr double kWidth = 420, kHeight = 595;
constexpr double kMargin = 28;
constexpr double kBand = 86;
constexpr double kRow = 30;

struct Rgb {
    double r, g, b;
};
constexpr Rgb kAccent{0x0A / 255.0, 0xBB / 255.0, 0x64 / 255.0};
constexpr Rgb kText{0x33 / 255.0, 0x33 / 255.0, 0x33 / 255.0};
constexpr Rgb kSecondary{0x99 / 255.0, 0x99 / 255.0, 0x99 / 255.0};
constexpr Rgb kDivider{0xEE / 255.0, 0xEE / 255.0, 0xEE / 255.0};
constexpr Rgb kWhite{1, 1, 1};

void colour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

enum class Align { left, right };

// Draws text in a box of `width` at (x, y), top-aligned; returns its height.
double text(cairo_t* cr, const std::string& s, double x, double y, double width, double size, bool bold, Rgb c,
            Align align = Align::left) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, "Noto Sans CJK SC");
    pango_font_description_set_weight(desc, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // Absolute size is in the page's own units, free of any screen resolution; Pango counts in
    // 1/PANGO_SCALE, so 12 becomes 12288.
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    // The layout has taken its own copy, so the description can go now.
    pango_font_description_free(desc);
    // Wrapping and right alignment both work against this width; without it there would be no box
    // to align in.
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, align == Align::right ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
    pango_layout_set_text(layout, s.c_str(), static_cast<int>(s.size()));
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    colour(cr, c);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    return h;
}

void divider(cairo_t* cr, double y) {
    colour(cr, kDivider);
    cairo_rectangle(cr, kMargin, y, kWidth - 2 * kMargin, 0.75);
    cairo_fill(cr);
}

} // namespace

bool PdfReceipts::write(const std::filesystem::path& file, const platform::Receipt& r) {
    std::error_code ec;
    // The error is not read here: if the directory could not be made, creating the surface fails
    // and write returns false.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), kWidth, kHeight);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, r.title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Orvessa");
    cairo_t* cr = cairo_create(surface);

    colour(cr, kAccent);
    cairo_rectangle(cr, 0, 0, kWidth, kBand);
    cairo_fill(cr);
    text(cr, r.title, kMargin, 18, kWidth - 2 * kMargin, 22, true, kWhite);
    text(cr, r.subtitle, kMargin, 52, kWidth - 2 * kMargin, 12, false, kWhite);

    // With these constants the value column starts at 124 and is 268 wide, ending on the right
    // margin at 392.
    const double labelWidth = 96, valueX = kMargin + labelWidth, valueWidth = kWidth - kMargin - valueX;
    double y = kBand + 18;
    for (const auto& [label, value] : r.rows) {
        text(cr, label, kMargin, y + 7, labelWidth, 12, false, kSecondary);
        // A long value (an address) takes the lines it needs.
        const double h = text(cr, value, valueX, y + 7, valueWidth, 12, false, kText, Align::right);
        // Padding of 7 above and below the value, but never under kRow: a height of 15 gives 30, a
        // height of 48 gives 62.
        y += std::max(kRow, h + 14);
        divider(cr, y);
    }
    y += 12;
    text(cr, r.totalLabel, kMargin, y, labelWidth, 15, true, kText);
    text(cr, r.totalValue, valueX, y - 2, valueWidth, 18, true, kAccent, Align::right);
    text(cr, r.footer, kMargin, kHeight - kMargin - 16, kWidth - 2 * kMargin, 10, false, kSecondary);

    cairo_show_page(cr);
    // Cairo keeps the first drawing error in the context, so one check covers all the calls above,
    // but it must come before the destroy.
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    {
#if defined(ORVESSA_ASAN)
        // Cairo loses two small buffers of the document's font subsets when it finishes the
        // file, whatever the caller does; the leak checker is told to pass over just this call.
        __lsan::ScopedDisabler cairoFinishes;
#endif
        // Finishing writes out what is still pending, so a write error can first appear here; the
        // surface must outlive it for its status to be read.
        cairo_surface_finish(surface);
    }
    const bool finished = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok && finished;
}

} // namespace render
