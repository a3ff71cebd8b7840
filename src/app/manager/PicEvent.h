#pragma once

#include "display/Bitmap.h"
#include "display/Event.h"

namespace orv {

/// The one result of a picture load: "loadCompleted" with the picture at its own size, or a
/// failure.
class PicEvent : public display::Event {
public:
    static constexpr const char* LOADED = "loadCompleted";
    static constexpr const char* IO_ERROR = "io_Error";
    static constexpr const char* DELAY_ERROR = "delay_Error";

    explicit PicEvent(std::string type, display::BitmapPtr result = nullptr)
        : display::Event(std::move(type)), result(std::move(result)) {}

    /// Set only with LOADED.
    display::BitmapPtr result;
};

} // namespace orv
