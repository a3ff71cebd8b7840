/*
 * Builds drawing items and answers size and hit questions about them. The factories set the fields
 * their kind uses, and extent turns an item of any kind into a box; localBounds unites those boxes
 * and hitSelf tests the point against them.
 */
#include "display/Shape.h"

namespace display {

ShapeItem ShapeItem::rect(Rect box, Color fill, double radius) {
    ShapeItem i;
    i.kind = Kind::Rect;
    i.box = box;
    i.fill = fill;
    i.radius = radius;
    return i;
}

ShapeItem ShapeItem::ellipse(Rect box, Color fill) {
    ShapeItem i;
    i.kind = Kind::Ellipse;
    i.box = box;
    i.fill = fill;
    return i;
}

// Centre (50, 40) with radius 10 gives the box x 40, y 30, width 20, height 20.
ShapeItem ShapeItem::circle(double cx, double cy, double r, Color fill) {
    return ellipse({cx - r, cy - r, 2 * r, 2 * r}, fill);
}

ShapeItem ShapeItem::line(std::vector<Point> points, Color stroke, double width) {
    ShapeItem i;
    i.kind = Kind::Line;
    i.points = std::move(points);
    i.stroke = stroke;
    i.strokeWidth = width;
    return i;
}

ShapeItem ShapeItem::polygon(std::vector<Point> points, Color fill) {
    ShapeItem i;
    i.kind = Kind::Polygon;
    i.points = std::move(points);
    i.fill = fill;
    return i;
}

Rect ShapeItem::extent() const {
    Rect r = box;
    if (kind == Kind::Line || kind == Kind::Polygon) {
        if (points.empty()) return {};
        double l = points[0].x, t = points[0].y, rr = l, b = t;
        for (auto& p : points) {
            l = std::min(l, p.x);
            t = std::min(t, p.y);
            rr = std::max(rr, p.x);
            b = std::max(b, p.y);
        }
        r = {l, t, rr - l, b - t};
    }
    // Half of the stroke lies outside the points. A line from (0, 0) to (10, 0) with width 4
    // becomes {-2, -2, 14, 4}; without this a horizontal line would have height 0 and contain no
    // point.
    if (stroke) {
        double h = strokeWidth / 2;
        r = {r.x - h, r.y - h, r.width + 2 * h, r.height + 2 * h};
    }
    return r;
}

std::optional<Rect> Shape::localBounds() const {
    std::optional<Rect> out;
    for (auto& i : items) out = unite(out, i.extent());
    return out;
}

bool Shape::hitSelf(Point p) const {
    for (auto& i : items)
        if (i.extent().contains(p)) return true;
    return false;
}

} // namespace display
