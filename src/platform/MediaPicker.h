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

/// The desktop: no camera; the library is a file chooser (zenity, else kdialog) when one is
/// installed. Files larger than kPictureBodyCap are refused.
class DesktopMediaPicker final : public MediaPicker {
public:
    explicit DesktopMediaPicker(Dispatcher& dispatcher);
    bool cameraSupported() const override { return false; }
    bool librarySupported() const override { return !chooser_.empty(); }
    void captureStill(Callback done) override;
    void browseLibrary(Callback done) override;

private:
    std::vector<std::string> chooser_; // the chooser's command line; empty when none
    WorkerThread worker_;
};

/// Answers every capture and browse with a fixture image (or nothing); for tests.
class FixtureMediaPicker final : public MediaPicker {
public:
    FixtureMediaPicker(Dispatcher& dispatcher, std::optional<Bytes> image, bool camera = true, bool library = true);
    bool cameraSupported() const override { return camera_; }
    bool librarySupported() const override { return library_; }
    void captureStill(Callback done) override;
    void browseLibrary(Callback done) override;

    int captures = 0;
    int browses = 0;

private:
    void answer(bool supported, Callback done);
    Dispatcher& dispatcher_;
    std::optional<Bytes> image_;
    bool camera_;
    bool library_;
};

} // namespace platform
