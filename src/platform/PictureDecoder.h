#pragma once

#include "display/Picture.h"
#include "platform/Http.h"
#include "platform/WorkerThread.h"

#include <functional>
#include <optional>
#include <span>

namespace platform {

/// The largest picture accepted, in either direction.
inline constexpr int kMaxPictureSide = 4096;

/// Decodes a JPEG, PNG or GIF (first frame) into a premultiplied ARGB32 picture. The
/// header is read first and anything larger than kMaxPictureSide in either direction is
/// refused before any pixel memory is taken, so a small file claiming 30000 x 30000 costs
/// nothing. Unreadable bytes give nothing.
std::optional<display::PicturePtr> decodePicture(std::span<const std::uint8_t> bytes);

/// Decodes pictures off the UI thread; each result arrives through the dispatcher.
class PictureDecoder {
public:
    using Callback = std::function<void(std::optional<display::PicturePtr>)>;

    explicit PictureDecoder(Dispatcher& dispatcher) : worker_(dispatcher) {}
    void decode(Bytes bytes, Callback done);

private:
    WorkerThread worker_;
};

} // namespace platform
