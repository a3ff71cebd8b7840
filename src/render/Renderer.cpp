#include "render/Renderer.h"

#include "display/Bitmap.h"
#include "display/Shape.h"
#include "display/Sprite.h"
#include "display/Stage.h"
#include "display/TextField.h"
#include "display/Utf8.h"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <pixman.h>

#include <bit>
#include <cmath>
#include <system_error>

namespace render {

using display::Matrix;
using display::Rect;

namespace {

// Both structs list the x column, the y column and then the offset, so the values pass in order:
// x' = a*x + c*y + tx.
cairo_matrix_t toCairo(const Matrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

// Fills the current path with the current source, faded by alpha (a clipped paint, as a fill
// has no alpha of its own).
void fillPath(cairo_t* cr, double alpha) {
    if (alpha >= 1) {
        cairo_fill(cr);
        return;
    }
    cairo_save(cr);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

// Takes a straight colour; Cairo premultiplies it itself. The colour's own alpha is multiplied by
// the inherited one: 0x80FF0000 at alpha 0.5 paints red at 128/255 * 0.5, about 0.25.
void setColor(cairo_t* cr, display::Color c, double alpha) {
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                          ((c >> 24) & 0xFF) / 255.0 * alpha);
}

// The surface borrows the pixels without copying, so the picture must outlive it and drawing on
// the surface changes the picture. CAIRO_FORMAT_ARGB32 means the pixels are premultiplied.
cairo_surface_t* wrap(const display::Picture& p) {
    // Cairo only reads pictures it draws from; the const_cast never leads to a write there.
    return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(p.pixels.data())),
                                               CAIRO_FORMAT_ARGB32, p.width, p.height, p.stride());
}

struct TextCache final : display::RenderCache {
    PangoLayout* layout = nullptr;
    std::uint64_t revision = 0;
    double inkW = 0, inkH = 0; // logical extent, design units
    display::Rect ink;         // where glyphs are drawn, relative to the layout's origin
    int lines = 1;
    ~TextCache() override {
        if (layout) g_object_unref(layout);
    }
};

struct PictureCache final : display::RenderCache {
    display::PicturePtr picture;
    cairo_surface_t* surface = nullptr;
    // The picture scaled to the pixels it last covered on screen, so a scaled picture that
    // stays that size (a banner while the page scrolls) is filtered once, not every frame.
    cairo_surface_t* sized = nullptr;
    int sizedW = 0, sizedH = 0;
    bool sizedSmooth = false;
    ~PictureCache() override {
        if (sized) cairo_surface_destroy(sized);
        if (surface) cairo_surface_destroy(surface);
    }
};

// The biggest picture kept at its screen size (a 4096-pixel square), so a picture zoomed far
// past the screen is not kept enormous.
constexpr long kMaxSizedPixels = 4096L * 4096L;

// A container drawn once into a picture of its own and then copied into each frame while
// nothing inside it changes: `shape` describes everything that decides its pixels (below).
struct SubtreeCache final : display::RenderCache {
    std::vector<std::uint64_t> shape; // the subtree as drawn last frame
    bool cacheable = false;           // no masks inside, and small enough to keep
    cairo_surface_t* surface = nullptr;
    double a = 0, d = 0;   // the scale it was drawn at
    double tx = 0, ty = 0; // the translation it was drawn at
    int ox = 0, oy = 0;    // the target pixel its surface's top-left corner covered then
    ~SubtreeCache() override { drop(); }
    void drop() {
        if (surface) cairo_surface_destroy(surface);
        surface = nullptr;
    }
};

// The biggest subtree kept as a picture, in pixels: two 1080 x 1920 screens.
constexpr long kMaxSubtreePixels = 2L * 1080 * 1920;

void put(std::vector<std::uint64_t>& out, double v) { out.push_back(std::bit_cast<std::uint64_t>(v)); }
void put(std::vector<std::uint64_t>& out, std::uint64_t v) { out.push_back(v); }
void put(std::vector<std::uint64_t>& out, const void* p) { out.push_back(reinterpret_cast<std::uintptr_t>(p)); }

// Everything under `o` that decides how it is drawn, flattened: each child's identity, place,
// scale, alpha, visibility and content (a text's revision, box and caret, a picture and its
// smoothing, a shape's items), in drawing order. False when something inside cannot be kept
// as a picture: a mask, which is measured on the stage (unless `withMasks`, which describes
// masks too, for telling whether a whole stage changed).
bool describe(const display::Sprite& sprite, std::vector<std::uint64_t>& out, int& leaves, bool withMasks = false) {
    put(out, std::uint64_t(sprite.numChildren()));
    for (auto& c : sprite.children()) {
        if (c->mask() || c->isMask()) {
            if (!withMasks) return false;
            put(out, c->mask().get());
            put(out, std::uint64_t(c->isMask()));
        }
        put(out, c.get());
        put(out, c->x);
        put(out, c->y);
        put(out, c->scaleX);
        put(out, c->scaleY);
        put(out, c->alpha);
        put(out, std::uint64_t(c->visible));
        if (!c->visible) continue;
        if (!dynamic_cast<const display::Sprite*>(c.get())) ++leaves;
        if (auto* t = dynamic_cast<const display::TextField*>(c.get())) {
            put(out, t->revision());
            put(out, t->boxWidth());
            put(out, t->boxHeight());
            const bool caret = t->isInput() && t->hasFocus();
            put(out, caret ? std::uint64_t(t->caret()) + 1 : std::uint64_t{0});
        } else if (auto* b = dynamic_cast<const display::Bitmap*>(c.get())) {
            put(out, b->picture().get());
            put(out, std::uint64_t(b->smoothing));
        } else if (auto* sh = dynamic_cast<const display::Shape*>(c.get())) {
            put(out, std::uint64_t(sh->items.size()));
            for (auto& it : sh->items) {
                put(out, std::uint64_t(it.kind));
                put(out, it.box.x);
                put(out, it.box.y);
                put(out, it.box.width);
                put(out, it.box.height);
                put(out, it.radius);
                put(out, it.fill ? std::uint64_t{*it.fill} | std::uint64_t{1} << 32 : std::uint64_t{0});
                put(out, it.stroke ? std::uint64_t{*it.stroke} | std::uint64_t{1} << 32 : std::uint64_t{0});
                put(out, it.strokeWidth);
                put(out, std::uint64_t(it.points.size()));
                for (auto& pt : it.points) {
                    put(out, pt.x);
                    put(out, pt.y);
                }
            }
        } else if (auto* inner = dynamic_cast<const display::Sprite*>(c.get())) {
            if (!describe(*inner, out, leaves, withMasks)) return false;
        }
    }
    return true;
}

// Lets go of the pictures kept for containers inside `sprite`, once it is kept whole.
void dropInner(const display::Sprite& sprite) {
    for (auto& c : sprite.children())
        if (auto* inner = dynamic_cast<const display::Sprite*>(c.get())) {
            if (auto* kept = dynamic_cast<SubtreeCache*>(inner->renderCache.get())) kept->drop();
            dropInner(*inner);
        }
}

TextCache& layoutFor(PangoContext* ctx, const display::TextField& f) {
    auto* cache = dynamic_cast<TextCache*>(f.renderCache.get());
    if (!cache) {
        auto fresh = std::make_unique<TextCache>();
        cache = fresh.get();
        f.renderCache = std::move(fresh);
    }
    if (cache->layout && cache->revision == f.revision()) return *cache;
    if (!cache->layout) cache->layout = pango_layout_new(ctx);
    auto& fmt = f.format();
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, fmt.font.c_str());
    pango_font_description_set_weight(desc, fmt.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(desc, fmt.size * PANGO_SCALE);
    pango_layout_set_font_description(cache->layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_spacing(cache->layout, static_cast<int>(fmt.leading * PANGO_SCALE));
    if (f.wordWrap()) {
        pango_layout_set_width(cache->layout, static_cast<int>(f.boxWidth() * PANGO_SCALE));
        pango_layout_set_wrap(cache->layout, PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_width(cache->layout, -1);
    }
    pango_layout_set_alignment(cache->layout, fmt.align == display::TextAlign::Center  ? PANGO_ALIGN_CENTER
                                              : fmt.align == display::TextAlign::Right ? PANGO_ALIGN_RIGHT
                                                                                       : PANGO_ALIGN_LEFT);
    auto text = f.displayText();
    pango_layout_set_text(cache->layout, text.c_str(), static_cast<int>(text.size()));
    PangoRectangle inked, logical;
    pango_layout_get_extents(cache->layout, &inked, &logical);
    cache->ink = {inked.x / double(PANGO_SCALE), inked.y / double(PANGO_SCALE), inked.width / double(PANGO_SCALE),
                  inked.height / double(PANGO_SCALE)};
    cache->inkW = logical.width / double(PANGO_SCALE);
    cache->inkH = logical.height / double(PANGO_SCALE);
    cache->lines = pango_layout_get_line_count(cache->layout);
    cache->revision = f.revision();
    return *cache;
}

// Adds the outline to the path without painting it. The radius is capped at half the shorter side,
// so 30 on a 100 by 20 box becomes 10; zero or less gives a plain rectangle. Cairo joins the four
// corner arcs with straight edges.
void roundedRect(cairo_t* cr, const Rect& b, double r) {
    r = std::min({r, b.width / 2, b.height / 2});
    if (r <= 0) {
        cairo_rectangle(cr, b.x, b.y, b.width, b.height);
        return;
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, b.right() - r, b.y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, b.right() - r, b.bottom() - r, r, 0, M_PI / 2);
    cairo_arc(cr, b.x + r, b.bottom() - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, b.x + r, b.y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

} // namespace

struct Renderer::Frame {
    cairo_t* cr;
    Matrix stageToTarget;      // maps stage pixels (where masks are measured) to target pixels
    bool keepSubtrees = false; // screen frames keep unchanged containers as pictures
};

Renderer::Renderer() {
    PangoFontMap* fm = pango_cairo_font_map_get_default();
    pango_ = pango_font_map_create_context(fm);
    // Unhinted metrics: a layout measures the same at every scale, so one layout serves every
    // frame and numLines() does not depend on the screen.
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango_, opts);
    cairo_font_options_destroy(opts);
}

Renderer::~Renderer() {
    // Uninstalls itself only where it is still the installed one, so destroying a spare renderer
    // leaves the active one in place.
    if (display::textMeasurer() == this) display::setTextMeasurer(nullptr);
    if (display::pictureDrawer() == this) display::setPictureDrawer(nullptr);
    g_object_unref(pango_);
}

display::TextMetrics Renderer::measure(const display::TextField& field) {
    auto& c = layoutFor(pango_, field);
    return {c.lines, c.inkW, c.inkH};
}

void Renderer::drawLeaf(Frame& f, const display::DisplayObject& o, const Matrix& m, double alpha) {
    cairo_t* cr = f.cr;
    auto cm = toCairo(m);
    cairo_set_matrix(cr, &cm);
    if (auto* s = dynamic_cast<const display::Shape*>(&o)) {
        for (auto& it : s->items) {
            using K = display::ShapeItem::Kind;
            cairo_new_path(cr);
            switch (it.kind) {
                case K::Rect:
                    roundedRect(cr, it.box, it.radius);
                    break;
                case K::Ellipse:
                    cairo_save(cr);
                    cairo_translate(cr, it.box.x + it.box.width / 2, it.box.y + it.box.height / 2);
                    cairo_scale(cr, it.box.width / 2, it.box.height / 2);
                    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                    cairo_restore(cr);
                    break;
                case K::Line:
                case K::Polygon:
                    cairo_move_to(cr, it.points[0].x, it.points[0].y);
                    for (size_t i = 1; i < it.points.size(); ++i) cairo_line_to(cr, it.points[i].x, it.points[i].y);
                    if (it.kind == K::Polygon) cairo_close_path(cr);
                    break;
            }
            if (it.fill && it.kind != K::Line) {
                setColor(cr, *it.fill, alpha);
                if (it.stroke)
                    cairo_fill_preserve(cr);
                else
                    cairo_fill(cr);
            }
            if (it.stroke) {
                setColor(cr, *it.stroke, alpha);
                cairo_set_line_width(cr, it.strokeWidth);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                cairo_stroke(cr);
            }
        }
    } else if (auto* t = dynamic_cast<const display::TextField*>(&o)) {
        auto& c = layoutFor(pango_, *t);
        auto& fmt = t->format();
        double ox = 0, oy = 0;
        if (!t->wordWrap()) {
            if (fmt.align == display::TextAlign::Center)
                ox = (t->boxWidth() - c.inkW) / 2;
            else if (fmt.align == display::TextAlign::Right)
                ox = t->boxWidth() - c.inkW;
        }
        if (fmt.valign == display::TextVAlign::Middle)
            oy = (t->boxHeight() - c.inkH) / 2;
        else if (fmt.valign == display::TextVAlign::Bottom)
            oy = t->boxHeight() - c.inkH;
        // The box clips only text that reaches past it: a clip at the screen's scale falls
        // between pixels and makes Cairo draw the glyphs through a mask.
        const bool caret = t->isInput() && t->hasFocus();
        const bool fits = !caret && c.ink.x + ox >= 0 && c.ink.y + oy >= 0 && c.ink.right() + ox <= t->boxWidth() &&
                          c.ink.bottom() + oy <= t->boxHeight();
        cairo_save(cr);
        if (!fits) {
            cairo_rectangle(cr, 0, 0, t->boxWidth(), t->boxHeight());
            cairo_clip(cr);
        }
        if (!t->text().empty()) {
            setColor(cr, fmt.color, alpha);
            cairo_move_to(cr, ox, oy);
            pango_cairo_show_layout(cr, c.layout);
        }
        if (caret) {
            // The caret sits after the caret-th character of what is drawn.
            auto shown = display::utf8::decode(t->displayText());
            auto before =
                display::utf8::encode(std::u32string_view(shown).substr(0, std::min<size_t>(t->caret(), shown.size())));
            PangoRectangle pos;
            pango_layout_index_to_pos(c.layout, static_cast<int>(before.size()), &pos);
            double cx = ox + pos.x / double(PANGO_SCALE);
            double cy = oy + pos.y / double(PANGO_SCALE);
            double ch = pos.height > 0 ? pos.height / double(PANGO_SCALE) : fmt.size * 1.4;
            setColor(cr, 0xFF0ABB64, alpha);
            cairo_rectangle(cr, cx, cy + ch * 0.1, 2, ch * 0.8);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    } else if (auto* b = dynamic_cast<const display::Bitmap*>(&o)) {
        auto& pic = b->picture();
        if (!pic || pic->width <= 0 || pic->height <= 0) return;
        auto* cache = dynamic_cast<PictureCache*>(b->renderCache.get());
        if (!cache || cache->picture != pic) {
            auto fresh = std::make_unique<PictureCache>();
            fresh->picture = pic;
            fresh->surface = wrap(*pic);
            cache = fresh.get();
            b->renderCache = std::move(fresh);
        }
        const auto filter = b->smoothing ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST;
        if (m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0 && (m.a != 1 || m.d != 1)) {
            // Scaled without rotation: drawn from its copy at the screen size, on whole pixels.
            const Rect onScreen = m.mapRect({0, 0, double(pic->width), double(pic->height)});
            const double x0 = std::round(onScreen.x), y0 = std::round(onScreen.y);
            const int w = static_cast<int>(std::round(onScreen.right()) - x0);
            const int h = static_cast<int>(std::round(onScreen.bottom()) - y0);
            if (w > 0 && h > 0 && long(w) * h <= kMaxSizedPixels) {
                if (!cache->sized || cache->sizedW != w || cache->sizedH != h || cache->sizedSmooth != b->smoothing) {
                    if (cache->sized) cairo_surface_destroy(cache->sized);
                    cache->sized = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
                    cairo_t* sc = cairo_create(cache->sized);
                    cairo_scale(sc, double(w) / pic->width, double(h) / pic->height);
                    cairo_set_source_surface(sc, cache->surface, 0, 0);
                    cairo_pattern_set_filter(cairo_get_source(sc), filter);
                    cairo_set_operator(sc, CAIRO_OPERATOR_SOURCE);
                    cairo_paint(sc);
                    cairo_destroy(sc);
                    cache->sizedW = w;
                    cache->sizedH = h;
                    cache->sizedSmooth = b->smoothing;
                }
                cairo_identity_matrix(cr);
                cairo_set_source_surface(cr, cache->sized, x0, y0);
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
                cairo_rectangle(cr, x0, y0, w, h);
                fillPath(cr, alpha);
                return;
            }
        }
        cairo_set_source_surface(cr, cache->surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), filter);
        cairo_rectangle(cr, 0, 0, pic->width, pic->height);
        fillPath(cr, alpha);
    }
}

void Renderer::drawTree(Frame& f, const display::DisplayObject& o, const Matrix& parent, double alpha,
                        const Rect& clip) {
    if (!o.visible || o.isMask() || o.alpha <= 0) return;
    Matrix m = parent * o.localMatrix();
    Rect here = clip;
    bool clipped = false;
    if (o.mask()) {
        auto r = o.maskStageRect();
        here = clip.intersected(f.stageToTarget.mapRect(r.value_or(Rect{})));
        if (here.isEmpty()) {
            ++culled_;
            return;
        }
        clipped = true;
    }
    auto* sprite = dynamic_cast<const display::Sprite*>(&o);
    if (!sprite) {
        auto b = o.localBounds();
        if (!b || !m.mapRect(*b).intersects(here)) {
            ++culled_;
            return;
        }
        if (clipped) {
            cairo_save(f.cr);
            cairo_identity_matrix(f.cr);
            cairo_rectangle(f.cr, here.x, here.y, here.width, here.height);
            cairo_clip(f.cr);
        }
        ++drawn_;
        drawLeaf(f, o, m, alpha * o.alpha);
        if (clipped) cairo_restore(f.cr);
        return;
    }
    if (sprite->numChildren() == 0) return;
    if (clipped) {
        cairo_save(f.cr);
        cairo_identity_matrix(f.cr);
        cairo_rectangle(f.cr, here.x, here.y, here.width, here.height);
        cairo_clip(f.cr);
    }
    if (f.keepSubtrees && drawKept(f, *sprite, m, alpha * o.alpha, here)) {
        if (clipped) cairo_restore(f.cr);
        return;
    }
    // Several children under a translucent container are composed first and faded together,
    // so overlaps do not show through; a single child just takes the alpha.
    bool group = o.alpha < 1 && sprite->numChildren() > 1;
    if (group) {
        cairo_push_group(f.cr);
        for (auto& c : sprite->children()) drawTree(f, *c, m, 1.0, here);
        cairo_pop_group_to_source(f.cr);
        cairo_identity_matrix(f.cr);
        cairo_paint_with_alpha(f.cr, alpha * o.alpha);
    } else {
        for (auto& c : sprite->children()) drawTree(f, *c, m, alpha * o.alpha, here);
    }
    if (clipped) cairo_restore(f.cr);
}

bool Renderer::drawKept(Frame& f, const display::Sprite& sprite, const Matrix& m, double alpha, const Rect& clip) {
    if (m.b != 0 || m.c != 0 || m.a <= 0 || m.d <= 0) return false;
    auto* cache = dynamic_cast<SubtreeCache*>(sprite.renderCache.get());
    if (!cache) {
        auto fresh = std::make_unique<SubtreeCache>();
        cache = fresh.get();
        sprite.renderCache = std::move(fresh);
    }
    std::vector<std::uint64_t> now;
    now.reserve(cache->shape.size());
    // A single leaf is drawn as it is: copying a picture of one plain shape costs more than
    // drawing it.
    int leaves = 0;
    const bool cacheable = describe(sprite, now, leaves) && leaves > 1;
    if (now != cache->shape || cacheable != cache->cacheable) {
        // Changed since the last frame: drawn as it is, kept once it holds still for a frame.
        cache->shape = std::move(now);
        cache->cacheable = cacheable;
        cache->drop();
        return false;
    }
    if (!cacheable) return false;
    if (cache->surface && (cache->a != m.a || cache->d != m.d)) cache->drop();
    if (!cache->surface) {
        auto local = sprite.localBounds();
        if (!local) return false;
        // A margin for anti-aliased edges and strokes that reach past the bounds.
        Rect r = m.mapRect(*local);
        const int x0 = static_cast<int>(std::floor(r.x)) - 2, y0 = static_cast<int>(std::floor(r.y)) - 2;
        const int w = static_cast<int>(std::ceil(r.right())) + 2 - x0,
                  h = static_cast<int>(std::ceil(r.bottom())) + 2 - y0;
        if (w <= 0 || h <= 0 || long(w) * h > kMaxSubtreePixels) {
            cache->cacheable = false; // too big to keep; tried again when it changes
            return false;
        }
        dropInner(sprite);
        cache->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(cache->surface);
        const Matrix shift = Matrix::translate(-x0, -y0);
        Frame inner{cr, shift * f.stageToTarget, false};
        Rect all{0, 0, double(w), double(h)};
        for (auto& c : sprite.children()) drawTree(inner, *c, shift * m, 1.0, all);
        cairo_destroy(cr);
        cairo_surface_flush(cache->surface);
        cache->a = m.a;
        cache->d = m.d;
        cache->tx = m.tx;
        cache->ty = m.ty;
        cache->ox = x0;
        cache->oy = y0;
    }
    // Copied on whole pixels: the picture moves with the container, rounded to the pixel.
    const double px = cache->ox + std::round(m.tx - cache->tx), py = cache->oy + std::round(m.ty - cache->ty);
    const double w = cairo_image_surface_get_width(cache->surface), h = cairo_image_surface_get_height(cache->surface);
    const Rect box = Rect{px, py, w, h}.intersected(clip);
    if (box.isEmpty()) {
        ++culled_;
        return true;
    }
    ++drawn_;
    cairo_t* cr = f.cr;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, cache->surface, px, py);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    if (alpha >= 1) {
        cairo_fill(cr);
    } else {
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
    return true;
}

void Renderer::drawInto(const display::DisplayObject& root, display::Picture& target, const Matrix& rootMatrix,
                        const Matrix& stageToTarget, bool rootTransformIncluded) {
    drawn_ = culled_ = 0;
    cairo_surface_t* surface = wrap(target);
    cairo_t* cr = cairo_create(surface);
    Frame f{cr, stageToTarget};
    Rect all{0, 0, double(target.width), double(target.height)};
    if (rootTransformIncluded) {
        drawTree(f, root, rootMatrix, 1.0, all);
    } else {
        // Drawn as if it stood at the origin: its own position and scale do not count, but
        // its visibility and alpha do.
        auto* sprite = dynamic_cast<const display::Sprite*>(&root);
        if (root.visible && !root.isMask()) {
            if (sprite) {
                for (auto& c : sprite->children()) drawTree(f, *c, rootMatrix, root.alpha, all);
            } else {
                ++drawn_;
                drawLeaf(f, root, rootMatrix, root.alpha);
            }
        }
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

namespace {

std::uint32_t premultiplied(display::Color background) {
    uint32_t a = background >> 24;
    auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (pm((background >> 16) & 0xFF) << 16) | (pm((background >> 8) & 0xFF) << 8) |
           pm(background & 0xFF);
}

} // namespace

namespace {

// Whether the first thing drawn on the stage is an opaque rectangle over all of it (a page's
// background), so filling the picture with the background first would be wasted.
bool coveredFirst(const display::Stage& stage, const display::Picture& target) {
    const display::DisplayObject* o = &stage;
    while (auto* sprite = dynamic_cast<const display::Sprite*>(o)) {
        const display::DisplayObject* first = nullptr;
        for (auto& c : sprite->children())
            if (c->visible && !c->isMask()) {
                first = c.get();
                break;
            }
        if (!first || first->alpha < 1 || first->mask()) return false;
        o = first;
    }
    auto* shape = dynamic_cast<const display::Shape*>(o);
    if (!shape || shape->items.size() != 1) return false;
    auto& it = shape->items[0];
    if (it.kind != display::ShapeItem::Kind::Rect || it.radius > 0 || !it.fill || (*it.fill >> 24) != 0xFF)
        return false;
    Matrix m = shape->globalMatrix();
    if (m.b != 0 || m.c != 0) return false;
    Rect r = m.mapRect(it.box);
    return r.x <= 0 && r.y <= 0 && r.right() >= target.width && r.bottom() >= target.height;
}

} // namespace

bool Renderer::unchanged(const display::Stage& stage) const {
    std::vector<std::uint64_t> now;
    int leaves = 0;
    describe(stage, now, leaves, true);
    now.push_back(std::uint64_t(stage.stageWidth()) << 32 | std::uint64_t(stage.stageHeight()));
    return lastStageOf_ == &stage && now == lastStage_;
}

void Renderer::render(const display::Stage& stage, display::Picture& target, display::Color background) {
    // pixman's fill is vectorised; a plain loop over a 1080 x 1920 picture took a fifth of a frame.
    if (target.width > 0 && target.height > 0 && !coveredFirst(stage, target))
        pixman_fill(target.pixels.data(), target.width, 32, 0, 0, target.width, target.height,
                    premultiplied(background));
    drawStage(stage, target);
}

void Renderer::drawStage(const display::Stage& stage, display::Picture& target) {
    drawn_ = culled_ = 0;
    lastStage_.clear();
    int leaves = 0;
    describe(stage, lastStage_, leaves, true);
    lastStage_.push_back(std::uint64_t(stage.stageWidth()) << 32 | std::uint64_t(stage.stageHeight()));
    lastStageOf_ = &stage;
    // The stage is the identity; its children carry the transforms.
    cairo_surface_t* surface = wrap(target);
    cairo_t* cr = cairo_create(surface);
    Frame f{cr, {}, true};
    Rect all{0, 0, double(target.width), double(target.height)};
    for (auto& c : stage.children()) drawTree(f, *c, {}, 1.0, all);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

display::PicturePtr Renderer::renderStage(const display::Stage& stage, display::Color background) {
    // Made in the background colour, so its pixels are written once before drawing, not twice.
    auto pic = display::Picture::make(stage.stageWidth(), stage.stageHeight(), premultiplied(background));
    drawStage(stage, *pic);
    return pic;
}

// Masks go from the stage back into the object's own space and then through matrix. For an
// unscaled object at (100, 50) with an identity matrix, stage point (120, 60) lands at (20, 10).
display::PicturePtr Renderer::draw(const display::DisplayObject& obj, int width, int height, const Matrix& matrix,
                                   std::uint32_t background) {
    auto pic = display::Picture::make(width, height, background);
    // Masks are measured on the stage; bring them into the picture's space.
    Matrix stageToTarget = matrix * obj.globalMatrix().inverted();
    drawInto(obj, *pic, matrix, stageToTarget, false);
    return pic;
}

bool Renderer::writePng(const display::Picture& picture, const std::filesystem::path& file, std::string& error) {
    // The temporary name adds ".part" in the same folder, so the rename stays within one file
    // system and can replace the target in a single step.
    auto tmp = file;
    tmp += ".part";
    cairo_surface_t* s = wrap(picture);
    cairo_status_t st = cairo_surface_write_to_png(s, tmp.c_str());
    cairo_surface_destroy(s);
    if (st != CAIRO_STATUS_SUCCESS) {
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        error = "cannot write " + file.string() + ": " + cairo_status_to_string(st);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        error = "cannot write " + file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// The static initializer runs once, so later calls return the same renderer without installing it
// again.
Renderer& installBackends() {
    static Renderer* shared = [] {
        auto* r = new Renderer(); // lives for the process: text fields keep its layouts
        display::setTextMeasurer(r);
        display::setPictureDrawer(r);
        return r;
    }();
    return *shared;
}

} // namespace render

#if defined(ORVESSA_ASAN)
// Fontconfig keeps its font caches for the life of the process and never frees them; that is
// not ours to fix, so the leak checker is told to ignore exactly those allocations.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
