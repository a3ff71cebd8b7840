#include "Harness.h"
#include "desktop/Gallery.h"
#include "render/Renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace display;

namespace {

// The rectangle starts at 0,0 within the shape and the shape carries the offset, so drawing also
// has to apply each child's position.
std::shared_ptr<Shape> rect(double x, double y, double w, double h, Color fill) {
    auto s = std::make_shared<Shape>();
    s->x = x;
    s->y = y;
    s->items.push_back(ShapeItem::rect({0, 0, w, h}, fill));
    return s;
}

// Channels of a premultiplied pixel, compared loosely (anti-aliasing, rounding).
void expectPixel(const Picture& p, int x, int y, uint32_t want, int tolerance = 3) {
    uint32_t got = p.at(x, y);
    // The four 8-bit channels are compared one by one, alpha included, so a small rounding
    // difference in a high channel does not look like a huge one. With tolerance 3, 0x7F matches
    // 0x80.
    for (int shift = 0; shift < 32; shift += 8) {
        int g = (got >> shift) & 0xFF, w = (want >> shift) & 0xFF;
        EXPECT_NEAR(g, w, tolerance) << std::hex << "pixel " << std::dec << x << "," << y << " is 0x" << std::hex << got
                                     << ", expected 0x" << want;
    }
}

} // namespace

TEST(Renderer, DrawIntoPictureHonoursMatrixAlphaAndMasks) {
    render::installBackends();
    auto holder = std::make_shared<Sprite>();
    holder->x = 500; // its own position does not count when drawn into a picture
    holder->addChild(rect(5, 5, 10, 10, 0xFFFF0000));
    auto faded = holder->addChild(rect(0, 15, 20, 5, 0xFF0000FF));
    faded->alpha = 0.5;
    auto pic = drawIntoPicture(*holder, 20, 20, {}, 0xFFFFFFFF);
    ASSERT_EQ(pic->width, 20);
    expectPixel(*pic, 2, 2, 0xFFFFFFFF);
    expectPixel(*pic, 10, 10, 0xFFFF0000);
    // Blue at alpha 0.5 over white: red and green become 255 * 0.5 = 127.5, about 0x7F, and blue
    // stays 0xFF.
    expectPixel(*pic, 2, 17, 0xFF7F7FFF);

    auto scaled = drawIntoPicture(*holder, 20, 20, Matrix::scale(0.5, 0.5), 0x00000000);
    // At half scale the red square from 5 to 15 covers 2.5 to 7.5, so 4,4 is inside it. The blue
    // strip ends at 10, which leaves pixel 10,10 as background.
    expectPixel(*scaled, 4, 4, 0xFFFF0000);
    expectPixel(*scaled, 10, 10, 0x00000000);

    // A masked list: only the part under the mask is drawn.
    auto page = std::make_shared<Sprite>();
    auto mask = page->addChild(rect(0, 0, 20, 10, 0xFF00FF00));
    auto info = page->addChild(std::make_shared<Sprite>());
    info->addChild(rect(0, 0, 20, 20, 0xFF000000));
    // The mask is a sibling 10 high over a list 20 high, so y 5 shows the list and y 15 the white
    // background.
    info->setMask(mask);
    auto masked = drawIntoPicture(*page, 20, 20, {}, 0xFFFFFFFF);
    expectPixel(*masked, 10, 5, 0xFF000000);
    expectPixel(*masked, 10, 15, 0xFFFFFFFF); // outside the mask
}

TEST(Renderer, TextLinesComeFromTheRealLayoutAndTheLayoutIsKept) {
    render::installBackends();
    TextField f(TextKind::Dynamic, 200, 100);
    f.setSize(28);
    // The leading carriage return opens an empty first line, which is why a short text counts as
    // 2.
    f.setText("\r请输入正确的手机号！");
    EXPECT_EQ(f.numLines(), 2);
    f.setWordWrap(true);
    // These 23 full-width characters take about 28 each, some 644 in all, so a field 200 wide
    // needs at least three lines.
    f.setText("专业美疗师上门服务，安心又省时，预约方便快捷。");
    EXPECT_GE(f.numLines(), 3);
    EXPECT_LE(f.textWidth(), 200);
    auto* cache = f.renderCache.get();
    ASSERT_NE(cache, nullptr);
    EXPECT_GT(f.textHeight(), 2 * 28);
    f.setText("短");
    EXPECT_EQ(f.numLines(), 1);
    EXPECT_EQ(f.renderCache.get(), cache) << "one layout per field, laid out again in place";
}

// Text is clipped to its box only when it reaches past it; either way nothing is drawn outside
// the box, at a scale that puts the box's edges between pixels, and text that fits is drawn.
TEST(Renderer, TextStaysInsideItsBoxAtAnyScale) {
    render::installBackends();
    struct Case {
        const char* what;
        const char* text;
        double w, h;
        TextVAlign valign;
    };
    const Case cases[] = {
        {"fits", "短", 120, 50, TextVAlign::Top},
        {"too wide", "专业美疗师上门服务安心又省时", 120, 50, TextVAlign::Top},
        {"too tall, middle", "高", 120, 20, TextVAlign::Middle},
        {"too tall, bottom", "高", 120, 20, TextVAlign::Bottom},
    };
    const double scale = 1.6875;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto holder = std::make_shared<Sprite>();
        auto f = holder->addChild(std::make_shared<TextField>(TextKind::Dynamic, c.w, c.h));
        f->x = 10;
        f->y = 10;
        f->setSize(28);
        f->setColor(0xFF000000);
        auto format = f->format();
        format.valign = c.valign;
        f->setFormat(format);
        f->setText(c.text);
        const int size = 400;
        auto pic = drawIntoPicture(*holder, size, size, Matrix::scale(scale, scale), 0xFFFFFFFF);
        const double x0 = 10 * scale, y0 = 10 * scale, x1 = (10 + c.w) * scale, y1 = (10 + c.h) * scale;
        int inked = 0, outside = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                if (pic->at(x, y) == 0xFFFFFFFF) continue;
                if (x + 1 <= x0 || x >= x1 || y + 1 <= y0 || y >= y1)
                    ++outside;
                else
                    ++inked;
            }
        EXPECT_GT(inked, 0) << "the text is drawn";
        EXPECT_EQ(outside, 0) << "pixels drawn outside the box";
    }
}

// A scaled picture is drawn from its copy at the screen size; that copy follows the picture,
// the scale and the smoothing, and the picture lands where its transform puts it.
TEST(Renderer, AScaledPictureFollowsItsPictureAndScale) {
    render::installBackends();
    auto holder = std::make_shared<Sprite>();
    auto red = Picture::make(10, 10, 0xFFFF0000), blue = Picture::make(10, 10, 0xFF0000FF);
    auto bmp = holder->addChild(std::make_shared<Bitmap>(red));
    bmp->x = 5;
    bmp->y = 5;
    struct Step {
        const char* what;
        std::function<void()> change;
        double scale;
        Color inside;
        int insideAt, outsideAt; // probes along the diagonal, picture units of the holder
    };
    const Step steps[] = {
        {"first drawn", [] {}, 2, 0xFFFF0000, 20, 32},
        {"another picture", [&] { bmp->setPicture(blue); }, 2, 0xFF0000FF, 20, 32},
        {"scaled up", [&] { bmp->scaleX = bmp->scaleY = 2; }, 2, 0xFF0000FF, 40, 52},
        {"the holder drawn smaller", [] {}, 1, 0xFF0000FF, 20, 27},
        {"unsmoothed", [&] { bmp->smoothing = false; }, 1, 0xFF0000FF, 20, 27},
        {"moved", [&] { bmp->x = bmp->y = 10; }, 1, 0xFF0000FF, 28, 32},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        st.change();
        auto pic = drawIntoPicture(*holder, 60, 60, Matrix::scale(st.scale, st.scale), 0xFFFFFFFF);
        expectPixel(*pic, st.insideAt, st.insideAt, st.inside);
        expectPixel(*pic, st.outsideAt, st.outsideAt, 0xFFFFFFFF);
        expectPixel(*pic, 2, 2, 0xFFFFFFFF);
    }
}

// A container that holds still is drawn from a picture of itself; any change inside it (a
// child's place, visibility, picture, text or shape) shows in the very frame after it, and
// the kept picture moves with the container.
TEST(Renderer, AKeptContainerRedrawsWhenAChildChanges) {
    auto& renderer = render::installBackends();
    auto stage = std::make_shared<Stage>(200, 200);
    auto panel = stage->addChild(std::make_shared<Sprite>());
    panel->x = panel->y = 20;
    auto box = panel->addChild(rect(0, 0, 10, 10, 0xFFFF0000));
    auto bmp = panel->addChild(std::make_shared<Bitmap>(Picture::make(10, 10, 0xFF0000FF)));
    bmp->x = 20;
    auto text = panel->addChild(std::make_shared<TextField>(TextKind::Dynamic, 100, 40));
    text->y = 30;
    text->setSize(28);
    text->setColor(0xFF000000);
    auto inked = [](const Picture& p, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += p.at(x, y) != 0xFFFFFFFF;
        return n;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        std::function<void(const Picture&)> check;
    };
    const Step steps[] = {
        {"as built", [] {}, [](const Picture& p) { expectPixel(p, 25, 25, 0xFFFF0000); }},
        {"a child moved", [&] { box->x = 50; },
         [](const Picture& p) {
             expectPixel(p, 75, 25, 0xFFFF0000);
             expectPixel(p, 25, 25, 0xFFFFFFFF);
         }},
        {"a child hidden", [&] { box->visible = false; }, [](const Picture& p) { expectPixel(p, 75, 25, 0xFFFFFFFF); }},
        {"a child shown again in another colour",
         [&] {
             box->visible = true;
             box->items[0].fill = 0xFF00FF00;
         },
         [](const Picture& p) { expectPixel(p, 75, 25, 0xFF00FF00); }},
        {"another picture", [&] { bmp->setPicture(Picture::make(10, 10, 0xFFFFFF00)); },
         [](const Picture& p) { expectPixel(p, 45, 25, 0xFFFFFF00); }},
        {"a text set", [&] { text->setText("口口口"); },
         [&](const Picture& p) { EXPECT_GT(inked(p, 20, 50, 120, 90), 50); }},
        {"the text emptied", [&] { text->setText(""); },
         [&](const Picture& p) { EXPECT_EQ(inked(p, 20, 50, 120, 90), 0); }},
        {"the container moved", [&] { panel->x = 70; },
         [](const Picture& p) {
             expectPixel(p, 125, 25, 0xFF00FF00);
             expectPixel(p, 95, 25, 0xFFFFFF00);
             expectPixel(p, 75, 25, 0xFFFFFFFF);
         }},
    };
    auto target = Picture::make(200, 200);
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        st.change();
        // The frame right after the change, then frames in which it is kept.
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(frame);
            renderer.render(*stage, *target, 0xFFFFFFFF);
            st.check(*target);
        }
    }
    EXPECT_EQ(renderer.drawnLastFrame(), 1) << "the still panel is drawn as one picture";
}

// The background fill is left out only under an opaque rectangle over the whole stage; any
// other first object still shows the background where it does not cover it.
TEST(Renderer, TheBackgroundShowsWhereTheFirstObjectLeavesIt) {
    auto& renderer = render::installBackends();
    struct Case {
        const char* what;
        double w;
        Color fill;
        double alpha;
        Color at5, at95; // pixels (5, 5) and (95, 5)
    };
    const Case cases[] = {
        {"covering and opaque", 100, 0xFF00FF00, 1, 0xFF00FF00, 0xFF00FF00},
        {"narrower", 50, 0xFF00FF00, 1, 0xFF00FF00, 0xFF0000FF},
        {"translucent fill", 100, 0x8000FF00, 1, 0xFF007F80, 0xFF007F80},
        {"faded", 100, 0xFF00FF00, 0.5, 0xFF007F80, 0xFF007F80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto stage = std::make_shared<Stage>(100, 100);
        auto page = stage->addChild(std::make_shared<Sprite>());
        auto bg = page->addChild(rect(0, 0, c.w, 100, c.fill));
        bg->alpha = c.alpha;
        auto target = Picture::make(100, 100, 0xFFFF0000); // last frame's pixels: never seen
        renderer.render(*stage, *target, 0xFF0000FF);
        expectPixel(*target, 5, 5, c.at5);
        expectPixel(*target, 95, 5, c.at95);
    }
}

// A runner skips a frame when the stage is as it was last drawn; every kind of change counts.
TEST(Renderer, AStageIsUnchangedOnlyUntilSomethingInItChanges) {
    auto& renderer = render::installBackends();
    auto stage = std::make_shared<Stage>(100, 100);
    auto page = stage->addChild(std::make_shared<Sprite>());
    auto mask = page->addChild(rect(0, 0, 50, 50, 0xFF000000));
    auto list = page->addChild(std::make_shared<Sprite>());
    list->setMask(mask);
    auto box = list->addChild(rect(0, 0, 10, 10, 0xFFFF0000));
    auto text = list->addChild(std::make_shared<TextField>());
    auto bmp = list->addChild(std::make_shared<Bitmap>(Picture::make(4, 4, 0xFF0000FF)));
    EXPECT_FALSE(renderer.unchanged(*stage)) << "never drawn";
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"moved", [&] { box->y = 5; }},
        {"scaled", [&] { list->scaleX = 2; }},
        {"faded", [&] { page->alpha = 0.5; }},
        {"text", [&] { text->setText("新"); }},
        {"picture", [&] { bmp->setPicture(Picture::make(4, 4, 0xFF00FF00)); }},
        {"hidden", [&] { bmp->visible = false; }},
        {"shape", [&] { box->items[0].fill = 0xFF00FF00; }},
        {"mask moved", [&] { mask->x = 3; }},
        {"child added", [&] { list->addChild(rect(0, 0, 1, 1, 0xFF000000)); }},
        {"resized", [&] { stage->resize(120, 100); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        renderer.renderStage(*stage);
        EXPECT_TRUE(renderer.unchanged(*stage));
        change();
        EXPECT_FALSE(renderer.unchanged(*stage));
    }
}

TEST(Renderer, GalleryRendersAsAPhoneScreen) {
    desktop::GalleryApp app;
    support::Harness h(app, 540, 960);
    auto file = std::filesystem::temp_directory_path() / ("gallery-" + std::to_string(::getpid()) + ".png");
    h.screenshot(file.string());
    std::ifstream in(file, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), 24);
    // A PNG begins with one non-text byte, so the letters are read from offset 1.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head + 1), 3), "PNG");
    // PNG stores its sizes big-endian: the width at byte 16 and the height at byte 20, both within
    // the 24 bytes read.
    auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
    EXPECT_EQ(be32(16), 540);
    EXPECT_EQ(be32(20), 960);
    std::filesystem::remove(file);

    auto pic = h.frame();
    double s = h.scale();
    // Sample points are given in layout units and scaled to frame pixels, so they hold for
    // whatever scale the harness uses.
    auto at = [&](double x, double y) { return std::pair<int, int>(int(x * s), int(y * s)); };
    auto [tx, ty] = at(200, 10);
    expectPixel(*pic, tx, ty, 0xFF0ABB64, 2); // title bar in the accent
    auto [px, py] = at(10, 760);
    expectPixel(*pic, px, py, 0xFFF5F5F5, 2); // the page
    auto [bx, by] = at(60, 586);
    expectPixel(*pic, bx, by, 0xFF0ABB64, 2); // the primary button
    auto [cx, cy] = at(10, 200);
    expectPixel(*pic, cx, cy, 0xFFF5F5F5, 2); // margin beside the card
    auto [wx, wy] = at(300, 110);
    expectPixel(*pic, wx, wy, 0xFFFFFFFF, 2); // card
    // The title is white text on the accent: some pixels in its box are near white.
    int light = 0;
    // Only the lowest channel, blue, is tested. The accent has 0x64 there, so a value above 0xF0
    // can only come from the white glyphs, not from the bar behind them.
    for (int y = int(20 * s); y < int(68 * s); ++y)
        for (int x = int(220 * s); x < int(420 * s); ++x)
            if ((pic->at(x, y) & 0xFF) > 0xF0) ++light;
    EXPECT_GT(light, 100);
}
