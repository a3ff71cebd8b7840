#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Forward.h"
#include "platform/Notifier.h"
#include "platform/Receipts.h"

#include "desktop/App.h"

namespace desktop {

/// The deployment settings a person running the app may choose on the command line.
struct OrvessaOptions {
    std::string server;
    std::string website;
    std::string debugWebsite;
    bool formal = false;
    std::string hotline;
    std::string operatorMobile;
    std::string welcomeCoupon;
    std::string wechatAppId;
    std::string shareLink;
    std::string geoconv;
    std::string geocoder;
    std::string storage;
    std::string location;
    std::string clock;
    bool noGeoclue = false;
};

/// The Orvessa application on the desktop: its flags, its platform back ends, and its root.
class OrvessaApp final : public App {
public:
    OrvessaApp();
    ~OrvessaApp() override;

    void addOptions(CLI::App& cli) override;
    display::DisplayObjectPtr makeRoot(RunnerContext& ctx) override;
    void stop() override;

    /// Applies the options to the settings (after parsing, before the root is made).
    static bool applySettings(const OrvessaOptions& o, std::string& error);

private:
    OrvessaOptions options_;
    std::unique_ptr<platform::Dispatcher> dispatcher_;
    std::unique_ptr<platform::Http> http_;
    std::unique_ptr<platform::Storage> storage_;
    std::unique_ptr<platform::SecretStore> secrets_;
    std::unique_ptr<platform::LocationSensor> location_;
    std::unique_ptr<platform::SystemLinks> links_;
    std::unique_ptr<platform::Receipts> receipts_;
    std::unique_ptr<platform::Notifier> notifier_;
    std::unique_ptr<platform::WebView> webView_;
    std::unique_ptr<platform::ShareBridge> share_;
    std::unique_ptr<platform::DesktopMediaPicker> media_;
    std::unique_ptr<platform::WorkerThread> background_;
    std::unique_ptr<platform::JpegEncoder> jpeg_;
    std::unique_ptr<platform::PictureDecoder> pictures_;
    std::unique_ptr<platform::Device> device_;
};

} // namespace desktop
