#pragma once

#include "display/DisplayObject.h"
#include "display/Picture.h"

namespace display {

/// Shows a picture at its own size (one unit per pixel before scaling).
///
///     auto bmp = std::make_shared<display::Bitmap>(pic);
///     bmp->setWidth(140); // scale to the row's picture width
class Bitmap : public DisplayObject {
public:
    static constexpr const char* staticTypeName = "Bitmap";
    const char* typeName() const override { return staticTypeName; }

    Bitmap() = default;
    explicit Bitmap(PicturePtr picture) : picture_(std::move(picture)) {}

    const PicturePtr& picture() const { return picture_; }
    void setPicture(PicturePtr p) { picture_ = std::move(p); }
    /// Smooth (bilinear) scaling; off gives hard pixels.
    bool smoothing = true;

    std::optional<Rect> localBounds() const override;

protected:
    bool hitSelf(Point p) const override;

private:
    PicturePtr picture_;
};

using BitmapPtr = std::shared_ptr<Bitmap>;

} // namespace display
