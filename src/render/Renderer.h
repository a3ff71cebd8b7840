#pragma once

#include "display/Backend.h"
#include "display/DisplayObject.h"
#include "display/Picture.h"
#include "display/Shape.h"

#include <filesystem>
#include <string>
#include <vector>

typedef struct _PangoContext PangoContext;
typedef struct _cairo cairo_t;

namespace display {
class Sprite;
class Stage;
} // namespace display

namespace render {

/// Draws display trees with Cairo and Pango ("Noto Sans CJK SC" by default) into pictures.
/// Keeps one Pango layout per text field (in its render cache) and lays it out again only when
/// the field's text or format changed; keeps a scaled picture at its size on the screen; in
/// stage frames keeps a container that has not changed since the last frame as a picture of
/// itself, copied on whole pixels; skips what lies outside its mask or the target.
/// UI thread only.
class Renderer final : public display::TextMeasurer, public display::PictureDrawer {
public:
    Renderer();
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Draws the whole stage into `target` (sized like the stage) over `background`
    /// (straight 0xAARRGGBB).
    void render(const display::Stage& stage, display::Picture& target, display::Color background = 0xFFFFFFFF);
    /// Same, into a new picture.
    display::PicturePtr renderStage(const display::Stage& stage, display::Color background = 0xFFFFFFFF);

    display::TextMetrics measure(const display::TextField& field) override;
    display::PicturePtr draw(const display::DisplayObject& obj, int width, int height, const display::Matrix& matrix,
                             std::uint32_t background) override;

    /// Writes a PNG next to `file` and renames it into place, so a failed write never leaves
    /// half a file. False with `error` filled on failure.
    static bool writePng(const display::Picture& picture, const std::filesystem::path& file, std::string& error);

    /// True when the stage would be drawn exactly as in the last render() or renderStage() of
    /// it: nothing in it moved, showed, hid or changed content since. A runner skips the frame.
    bool unchanged(const display::Stage& stage) const;

    /// Objects drawn and skipped in the last frame (for tests and benchmarks).
    int drawnLastFrame() const { return drawn_; }
    int culledLastFrame() const { return culled_; }

private:
    struct Frame;
    void drawStage(const display::Stage& stage, display::Picture& target);
    void drawTree(Frame& f, const display::DisplayObject& o, const display::Matrix& parent, double alpha,
                  const display::Rect& clip);
    void drawLeaf(Frame& f, const display::DisplayObject& o, const display::Matrix& m, double alpha);
    /// Draws the container from its kept picture when it has not changed since the last frame
    /// (making the picture then); false when it must be drawn as it is.
    bool drawKept(Frame& f, const display::Sprite& sprite, const display::Matrix& m, double alpha,
                  const display::Rect& clip);
    void drawInto(const display::DisplayObject& root, display::Picture& target, const display::Matrix& rootMatrix,
                  const display::Matrix& stageToTarget, bool rootTransformIncluded);

    PangoContext* pango_;
    std::vector<std::uint64_t> lastStage_; // the stage as last drawn (see unchanged())
    const display::Stage* lastStageOf_ = nullptr;
    int drawn_ = 0;
    int culled_ = 0;
};

/// Makes the process-wide renderer and installs it as the display layer's text measurer and
/// picture drawer (idempotent). Runners and the test harness call it once.
Renderer& installBackends();

} // namespace render
