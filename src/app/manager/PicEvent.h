#pragma once

#include "app/manager/LoadEvent.h"
#include "display/Bitmap.h"

namespace app {

/// The result of a picture load: "loadCompleted" with the picture at its own size, or a failure.
class PicEvent : public LoadEvent<display::BitmapPtr> {
public:
    using LoadEvent::LoadEvent;
};

} // namespace app
