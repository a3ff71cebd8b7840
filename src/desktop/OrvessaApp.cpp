/*
 * Turns command-line settings into a running application. The flags fill one options struct;
 * makeRoot applies it to the global settings, builds the platform back ends, publishes raw
 * pointers to them through the app services and returns the root object. This object owns the back
 * ends, so the published pointers are good only as long as its members live. For that reason stop
 * withdraws the worker-backed ones before destroying them, and the destructor clears the whole
 * table. Options must be parsed before makeRoot runs, because it reads them once.
 */
#include "desktop/OrvessaApp.h"

#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <stdexcept>

#include "app/AttView.h"
#include "app/OpeningView.h"
#include "app/Services.h"
#include "app/data/Globe.h"
#include "app/data/LocalTime.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"
#include "platform/BrowserWebView.h"
#include "platform/DesktopDevice.h"
#include "platform/DesktopMediaPicker.h"
#include "platform/DesktopNotifier.h"
#include "platform/Device.h"
#include "platform/Dispatcher.h"
#include "platform/FixedLocationSensor.h"
#include "platform/JpegEncoder.h"
#include "platform/LocationSensor.h"
#include "platform/LoggingShareBridge.h"
#include "platform/MediaPicker.h"
#include "platform/ModuleHttp.h"
#include "platform/ModuleLocationSensor.h"
#include "platform/ModuleSecretStore.h"
#include "platform/NoLocationSensor.h"
#include "platform/PictureDecoder.h"
#include "platform/ShareBridge.h"
#include "platform/Storage.h"
#include "platform/SystemLinks.h"
#include "platform/WebView.h"
#include "platform/WorkerThread.h"
#include "platform/XdgSystemLinks.h"
#include "render/PdfReceipts.h"

namespace desktop {

using app::Globe;

OrvessaApp::OrvessaApp() = default;

// stop may already have run by now; a second pass only writes nulls over nulls and resets empty
// pointers. Clearing the table here, before the members are destroyed, keeps the pointers to
// storage, secrets and the other back ends from outliving their objects.
OrvessaApp::~OrvessaApp() {
    stop();
    app::Services::set({});
}

void OrvessaApp::stop() {
    // Worker-backed pieces go first, while the loop they post to still exists. They leave the
    // services before they go: dropping a pending transfer may release a page, whose requests
    // then must not reach a client half torn down.
    app::services().background = nullptr;
    app::services().http = nullptr;
    app::services().pictures = nullptr;
    app::services().jpeg = nullptr;
    app::services().media = nullptr;
    app::services().location = nullptr;
    // The dispatcher is deliberately not among these: the worker-backed objects were constructed
    // on it, so it has to stay until they are gone.
    background_.reset();
    http_.reset();
    pictures_.reset();
    jpeg_.reset();
    media_.reset();
    location_.reset();
}

void OrvessaApp::addOptions(CLI::App& cli) {
    // CLI11 keeps references to these fields and writes into them while parsing, so this object
    // must live at least until the parse is over. An option left out keeps its empty string or
    // false, which is read later as "not given".
    auto& o = options_;
    cli.add_option("--server", o.server,
                   "Booking server, e.g. http://127.0.0.1:8080 (sets both base addresses and the location services)");
    cli.add_option("--website", o.website, "Release base address (ends in massagist/)");
    cli.add_option("--debug-website", o.debugWebsite, "Test base address (ends in massagist/)");
    cli.add_flag("--formal", o.formal, "Use the release base address");
    cli.add_option("--hotline", o.hotline, "Customer-service hotline");
    cli.add_option("--operator-mobile", o.operatorMobile, "Operator mobile that hears of new orders");
    cli.add_option("--welcome-coupon", o.welcomeCoupon, "Coupon code given to new customers");
    cli.add_option("--wechat-app-id", o.wechatAppId, "WeChat application identifier for sharing");
    cli.add_option("--share-link", o.shareLink, "Address shared from an order");
    cli.add_option("--geoconv", o.geoconv, "Coordinate-conversion service address");
    cli.add_option("--geocoder", o.geocoder, "Reverse-geocoding service address");
    cli.add_option("--storage", o.storage, "Storage folder (default $XDG_DATA_HOME/orvessa)");
    cli.add_option("--location", o.location, "Act as a location sensor at LNG,LAT");
    cli.add_option("--clock", o.clock,
                   "Start the local time at this date and time (2027-01-01T23:20) and let it run on with the app's "
                   "clock (headless: the manual one), for demos and tests only")
        ->check(CLI::Validator(
            [](std::string& text) {
                // An empty result tells CLI11 that the value is accepted; other text becomes the
                // error message. A malformed time therefore ends the run at parsing, long before
                // makeRoot.
                return app::LocalTime::parseSetting(text)
                           ? std::string()
                           : "wants a local date and time such as 2027-01-01T23:20, got '" + text + "'";
            },
            "DATETIME"));
    cli.add_flag("--no-geoclue", o.noGeoclue, "In a window, do not ask the desktop's location service (GeoClue)");
}

// Changes only what was given; a blank option leaves the current Globe value alone. On false,
// error holds the message and no setting has been touched yet, because the one check that can fail
// comes first.
bool OrvessaApp::applySettings(const OrvessaOptions& o, std::string& error) {
    if (!o.server.empty()) {
        if (o.server.rfind("http://", 0) != 0 && o.server.rfind("https://", 0) != 0) {
            error = "--server must be an http:// or https:// address";
            return false;
        }
        // The server comes before the single addresses so that the more specific option wins: with
        // both --server and --website given, WEBSITE ends up as the --website value.
        Globe::useServer(o.server, !o.geoconv.empty(), !o.geocoder.empty());
    }
    if (!o.website.empty()) Globe::WEBSITE = o.website;
    if (!o.debugWebsite.empty()) Globe::DEBUG_WEBSITE = o.debugWebsite;
    if (o.formal) Globe::formal_Bol = true;
    if (!o.hotline.empty()) Globe::HOTLINE = o.hotline;
    if (!o.operatorMobile.empty()) Globe::OPERATOR_MOBILE = o.operatorMobile;
    if (!o.welcomeCoupon.empty()) Globe::WELCOME_COUPON_CODE = o.welcomeCoupon;
    if (!o.wechatAppId.empty()) Globe::WECHAT_APP_ID = o.wechatAppId;
    if (!o.shareLink.empty()) Globe::SHARE_LINK = o.shareLink;
    if (!o.geoconv.empty()) Globe::GEOCONV_URL = o.geoconv;
    if (!o.geocoder.empty()) Globe::GEOCODER_URL = o.geocoder;
    return true;
}

display::DisplayObjectPtr OrvessaApp::makeRoot(RunnerContext& ctx) {
    std::string error;
    // Settings go in before any back end is built. An exception is the way to refuse here, since
    // the caller otherwise expects a root.
    if (!applySettings(options_, error)) throw std::runtime_error(error);

    // Built first, because the back ends below that take d are constructed on it.
    dispatcher_ = std::make_unique<platform::LoopDispatcher<display::EventLoop>>(ctx.loop);
    auto& d = *dispatcher_;
    // The network and the secret store load their libraries when first used, not at start.
    http_ = std::make_unique<platform::ModuleHttp>(d);
    storage_ = std::make_unique<platform::Storage>(options_.storage.empty() ? platform::Storage::defaultRoot()
                                                                            : std::filesystem::path(options_.storage));
    secrets_ = std::make_unique<platform::ModuleSecretStore>();
    background_ = std::make_unique<platform::WorkerThread>(d);
    // An explicit position wins over the other choices, in headless runs too. Text that does not
    // parse stops the start instead of falling back to another sensor.
    if (!options_.location.empty()) {
        auto fix = platform::FixedLocationSensor::parse(options_.location);
        if (!fix) throw std::runtime_error("--location must be LNG,LAT in degrees, got '" + options_.location + "'");
        location_ = std::make_unique<platform::FixedLocationSensor>(d, *fix);
    } else if (!ctx.headless && !options_.noGeoclue) {
        // The desktop's own location service; ORVESSA_GEOCLUE_BUS points it at another bus.
        const char* bus = std::getenv("ORVESSA_GEOCLUE_BUS");
        location_ = std::make_unique<platform::ModuleLocationSensor>(d, bus ? bus : "");
    } else {
        // Headless runs (tests, the tour) keep to what the scenarios expect: no sensor.
        location_ = std::make_unique<platform::NoLocationSensor>();
    }
    links_ = std::make_unique<platform::XdgSystemLinks>();
    receipts_ = std::make_unique<render::PdfReceipts>();
    // A headless run (tests, the tour) shows no one its notices: it reminds of nothing.
    if (!ctx.headless) notifier_ = std::make_unique<platform::DesktopNotifier>();
    webView_ = std::make_unique<platform::BrowserWebView>(*links_);
    share_ = std::make_unique<platform::LoggingShareBridge>();
    media_ = std::make_unique<platform::DesktopMediaPicker>(d);
    jpeg_ = std::make_unique<platform::JpegEncoder>(d);
    pictures_ = std::make_unique<platform::PictureDecoder>(d);
    device_ = std::make_unique<platform::DesktopDevice>();

    // Collects plain pointers without passing on ownership; each stays valid until its unique_ptr
    // member is reset or destroyed.
    app::Services s;
    s.loop = &ctx.loop;
    s.stage = &ctx.stage;
    s.dispatcher = dispatcher_.get();
    s.http = http_.get();
    s.storage = storage_.get();
    s.secrets = secrets_.get();
    s.background = background_.get();
    s.location = location_.get();
    s.links = links_.get();
    s.receipts = receipts_.get();
    // Null in a headless run, where no notifier was built.
    s.notifier = notifier_.get();
    s.webView = webView_.get();
    s.share = share_.get();
    s.media = media_.get();
    s.jpeg = jpeg_.get();
    s.pictures = pictures_.get();
    s.device = device_.get();
    s.assetRoot = artwork::assetDir().string();
    // A set time runs on the loop's clock: in a headless run it moves as the scenario waits.
    if (auto start = app::LocalTime::parseSetting(options_.clock))
        s.localTime = app::clockFrom(*start, [&loop = ctx.loop] { return loop.nowMs(); });
    // Published in one go, before the opening view is installed and the root is constructed, so
    // that code run by either finds the table filled.
    app::Services::set(s);

    // The two file hooks capture this and must not be called after the app is destroyed. They test
    // media_ because stop destroys the picker while the hooks stay in place; pick then answers
    // false, so its caller learns that nobody took the file.
    ctx.hooks.pick = [this](const std::string& file) {
        if (!media_) return false;
        media_->answerWith(file);
        return true;
    };
    ctx.hooks.drop = [this](const std::string& file) {
        if (media_) media_->dropped(file);
    };
    if (!ctx.headless) media_->acceptDrops();
    // Looks myAtt up on each call instead of capturing it, so the text comes from whichever object
    // is current, and is empty while there is none.
    ctx.hooks.toastText = [] { return app::orvessa::myAtt ? app::orvessa::myAtt->text() : std::string(); };
    app::OpeningView::install();
    return std::make_shared<app::orvessa>();
}

} // namespace desktop
