#pragma once

#include "display/Geometry.h"
#include "display/Picture.h"

#include <cstdint>

namespace display {

class DisplayObject;
class TextField;

struct TextMetrics {
    int numLines = 1;
    double width = 0;  ///< design units
    double height = 0; ///< design units
};

/// Lays text out for TextField::numLines() and friends. The renderer installs one backed by
/// Pango (render::installBackends()); without it a rough estimate is used.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual TextMetrics measure(const TextField& field) = 0;
};

/// Renders a subtree into a new picture; installed by the renderer.
class PictureDrawer {
public:
    virtual ~PictureDrawer() = default;
    virtual PicturePtr draw(const DisplayObject& obj, int width, int height, const Matrix& matrix,
                            std::uint32_t background) = 0;
};

/// Installs (or, with nullptr, removes) the process-wide back ends. Not owned.
void setTextMeasurer(TextMeasurer* m);
TextMeasurer* textMeasurer();
void setPictureDrawer(PictureDrawer* d);
PictureDrawer* pictureDrawer();

/// Draws `obj` (as if it stood at the origin, its own x/y/scale ignored; `matrix` applied) into
/// a new `width` x `height` picture filled with `background` (premultiplied 0xAARRGGBB; use
/// 0xFFFFFFFF for opaque white). Throws std::logic_error when no renderer is installed.
///
///     auto thumb = display::drawIntoPicture(*holder, 120, 120, {}, 0xFFFFFFFF);
PicturePtr drawIntoPicture(const DisplayObject& obj, int width, int height, const Matrix& matrix = {},
                           std::uint32_t background = 0);

} // namespace display
