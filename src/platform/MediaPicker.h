#pragma once

#include "platform/Http.h"
#include "platform/WorkerThread.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// Camera capture and the photo library. A result is the chosen image file's bytes, or
/// nothing when the user cancelled or the file could not be read; it arrives in a later turn.
class MediaPicker {
public:
    using Callback = std::function<void(std::optional<Bytes>)>;

    virtual ~MediaPicker() = default;
    virtual bool cameraSupported() const = 0;
    virtual bool librarySupported() const = 0;
    virtual void captureStill(Callback done) = 0;
    virtual void browseLibrary(Callback done) = 0;
};

} // namespace platform
