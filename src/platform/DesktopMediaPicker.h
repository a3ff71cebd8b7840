#pragma once

#include "platform/MediaPicker.h"
#include "platform/WorkerThread.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

/// The desktop: no camera; the library is a file chooser (zenity, else kdialog) when one is
/// installed, and in a window an image file dropped on it answers a pick that waits (the only
/// way without a chooser). Files larger than kPictureBodyCap are refused. A scenario script
/// answers every later pick with a file of its own (`answerWith`), so the photo flows run
/// headless.
class DesktopMediaPicker final : public MediaPicker {
public:
    explicit DesktopMediaPicker(Dispatcher& dispatcher);
    bool cameraSupported() const override { return !answer_.empty(); }
    bool librarySupported() const override { return !chooser_.empty() || !answer_.empty() || drops_; }
    void captureStill(Callback done) override;
    void browseLibrary(Callback done) override;
    /// Answers every later capture and browse with this file instead of asking anyone.
    void answerWith(std::string file) { answer_ = std::move(file); }
    /// Files may be dropped on the window.
    void acceptDrops() { drops_ = true; }
    /// A file dropped on the window: the pick that waits gets it (the chooser, if one is open,
    /// answers nothing more); nothing waits, nothing happens.
    void dropped(const std::string& file);

private:
    struct Waiting {
        Callback done;
        bool answered = false;
    };
    void deliver(std::shared_ptr<Waiting> waiting, std::optional<Bytes> file);

    std::vector<std::string> chooser_; // the chooser's command line; empty when none
    std::string answer_;
    bool drops_ = false;
    std::shared_ptr<Waiting> waiting_;
    WorkerThread worker_;
};

} // namespace platform
