#pragma once

#include <functional>
#include <string>

#include "app/data/LocalTime.h"
#include "platform/Forward.h"

namespace display {
class EventLoop;
class Stage;
} // namespace display

namespace app {

/// The platform the application runs on, set up once by the runner (or a test) before the root
/// is made. Screens reach the platform only through here, so a test swaps every piece at once.
struct Services {
    display::EventLoop* loop = nullptr;
    display::Stage* stage = nullptr;
    platform::Dispatcher* dispatcher = nullptr;
    platform::Http* http = nullptr;
    platform::Storage* storage = nullptr;
    platform::SecretStore* secrets = nullptr;
    /// Runs the blocking platform calls (the protected storage) off the UI thread.
    platform::WorkerThread* background = nullptr;
    platform::LocationSensor* location = nullptr;
    platform::SystemLinks* links = nullptr;
    /// Writes receipts (PDF on the desktop); none: the app offers none.
    platform::Receipts* receipts = nullptr;
    /// Shows reminders outside the window; none: the app reminds of nothing.
    platform::Notifier* notifier = nullptr;
    platform::WebView* webView = nullptr;
    platform::ShareBridge* share = nullptr;
    platform::MediaPicker* media = nullptr;
    platform::JpegEncoder* jpeg = nullptr;
    platform::PictureDecoder* pictures = nullptr;
    platform::Device* device = nullptr;
    /// The local calendar time; empty: the system's local time (tests set a fixed one).
    std::function<LocalTime()> localTime;
    /// Folder of the packaged files (artwork, com/pics/...).
    std::string assetRoot;

    static Services& get();
    static void set(const Services& s) { get() = s; }
};

inline Services& services() { return Services::get(); }

} // namespace app
