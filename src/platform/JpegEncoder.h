#pragma once

#include "display/Picture.h"
#include "platform/Http.h"
#include "platform/WorkerThread.h"

#include <functional>
#include <optional>

namespace platform {

/// Encodes a picture as a baseline JPEG (4:2:0) at `quality` 1..100. JPEG has no alpha:
/// the premultiplied colour is written as it is, which is the picture composited on black,
/// so draw it on the background you want first. Nothing on an empty picture or failure.
std::optional<Bytes> encodeJpeg(const display::Picture& picture, int quality);

/// Encodes off the UI thread; each result arrives through the dispatcher.
class JpegEncoder {
public:
    using Callback = std::function<void(std::optional<Bytes>)>;

    explicit JpegEncoder(Dispatcher& dispatcher) : worker_(dispatcher) {}
    void encode(display::PicturePtr picture, int quality, Callback done);

private:
    WorkerThread worker_;
};

} // namespace platform
