/*
 * Gives a bitmap the extent of its picture, all of which takes hits, transparent pixels included;
 * without a picture it has neither.
 */
#include "display/Bitmap.h"

namespace display {

std::optional<Rect> Bitmap::localBounds() const {
    if (!picture_) return std::nullopt;
    return Rect{0, 0, static_cast<double>(picture_->width), static_cast<double>(picture_->height)};
}

bool Bitmap::hitSelf(Point p) const {
    auto b = localBounds();
    return b && b->contains(p);
}

} // namespace display
