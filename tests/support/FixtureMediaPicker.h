/*
 * Stands in for the camera and the photo library with one image fixed at construction, while two
 * public counters let a test check how often each was asked.
 */
#pragma once

#include <optional>

#include "platform/Dispatcher.h"
#include "platform/MediaPicker.h"

namespace support {

/// Answers every capture and browse with a fixture image (or nothing); for tests.
class FixtureMediaPicker final : public platform::MediaPicker {
public:
    FixtureMediaPicker(platform::Dispatcher& dispatcher, std::optional<platform::Bytes> image, bool camera = true,
                       bool library = true);
    bool cameraSupported() const override { return camera_; }
    bool librarySupported() const override { return library_; }
    void captureStill(Callback done) override;
    void browseLibrary(Callback done) override;

    // Goes up even when the source is unsupported and the answer is empty.
    int captures = 0;
    int browses = 0;

private:
    void answer(bool supported, Callback done);
    // Held by reference, so the dispatcher must outlive the picker.
    platform::Dispatcher& dispatcher_;
    std::optional<platform::Bytes> image_;
    bool camera_;
    bool library_;
};

} // namespace support
