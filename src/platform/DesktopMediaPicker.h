#pragma once

#include "platform/MediaPicker.h"
#include "platform/WorkerThread.h"

#include <string>
#include <vector>

namespace platform {

/// The desktop: no camera; the library is a file chooser (zenity, else kdialog) when one is
/// installed. Files larger than kPictureBodyCap are refused. A scenario script answers every
/// later pick with a file of its own (`answerWith`), so the photo flows run headless.
class DesktopMediaPicker final : public MediaPicker {
public:
    explicit DesktopMediaPicker(Dispatcher& dispatcher);
    bool cameraSupported() const override { return !answer_.empty(); }
    bool librarySupported() const override { return !chooser_.empty() || !answer_.empty(); }
    void captureStill(Callback done) override;
    void browseLibrary(Callback done) override;
    /// Answers every later capture and browse with this file instead of asking anyone.
    void answerWith(std::string file) { answer_ = std::move(file); }

private:
    std::vector<std::string> chooser_; // the chooser's command line; empty when none
    std::string answer_;
    WorkerThread worker_;
};

} // namespace platform
