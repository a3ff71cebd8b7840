/*
 * Replaces a holder's content with the shared head picture, scaled evenly to the asked width.
 */
#include "app/client/account/HeadHolder.h"

#include "app/data/Globe.h"
#include "display/Bitmap.h"

namespace app::head {

void show(display::Sprite& holder, double width) {
    holder.removeChildren();
    if (!Globe::HEAD_BMD) return;
    auto picture = std::make_shared<display::Bitmap>(Globe::HEAD_BMD);
    picture->name = PICTURE;
    // A 100-pixel picture at width 60 gets scale 0.6; the test avoids dividing by zero.
    if (Globe::HEAD_BMD->width > 0) picture->scaleX = picture->scaleY = width / Globe::HEAD_BMD->width;
    holder.addChild(picture);
}

} // namespace app::head
