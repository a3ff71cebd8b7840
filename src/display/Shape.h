#pragma once

#include "display/DisplayObject.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace display {

/// A colour, straight (not premultiplied) 0xAARRGGBB.
using Color = std::uint32_t;

/// One drawn item of a Shape, in the shape's own space.
struct ShapeItem {
    enum class Kind { Rect, Ellipse, Line, Polygon };
    Kind kind = Kind::Rect;
    Rect box;                  ///< Rect and Ellipse
    double radius = 0;         ///< Rect corner radius
    std::vector<Point> points; ///< Line (open polyline) and Polygon (closed)
    std::optional<Color> fill;
    std::optional<Color> stroke;
    double strokeWidth = 1;

    static ShapeItem rect(Rect box, Color fill, double radius = 0);
    static ShapeItem ellipse(Rect box, Color fill);
    static ShapeItem circle(double cx, double cy, double r, Color fill);
    static ShapeItem line(std::vector<Point> points, Color stroke, double width);
    static ShapeItem polygon(std::vector<Point> points, Color fill);
    /// Extent including half the stroke.
    Rect extent() const;
};

/// Vector drawing: rectangles (rounded), ellipses, lines and polygons. A point hits the shape
/// when it lies within any item's extent (touch targets are boxes, not outlines).
class Shape : public DisplayObject {
public:
    static constexpr const char* staticTypeName = "Shape";
    const char* typeName() const override { return staticTypeName; }

    std::vector<ShapeItem> items;

    std::optional<Rect> localBounds() const override;

protected:
    bool hitSelf(Point p) const override;
};

using ShapePtr = std::shared_ptr<Shape>;

} // namespace display
