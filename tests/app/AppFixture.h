#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "FixedDevice.h"
#include "FixtureMediaPicker.h"
#include "Harness.h"
#include "MemorySecretStore.h"
#include "RecordingShareBridge.h"
#include "RecordingSystemLinks.h"
#include "RecordingWebView.h"
#include "ScriptedHttp.h"
#include "ScriptedLocationSensor.h"
#include "app/AllPages.h"
#include "app/AttView.h"
#include "app/Services.h"
#include "app/data/Globe.h"
#include "app/orvessa.h"
#include "display/EventLoop.h"
#include "display/Stage.h"
#include "platform/Device.h"
#include "platform/Dispatcher.h"
#include "platform/JpegEncoder.h"
#include "platform/LocationSensor.h"
#include "platform/MediaPicker.h"
#include "platform/PictureDecoder.h"
#include "platform/SecretStore.h"
#include "platform/ShareBridge.h"
#include "platform/Storage.h"
#include "platform/SystemLinks.h"
#include "platform/WebView.h"
#include "platform/WorkerThread.h"

namespace apptest {

/// One application on a manual clock and a headless stage, with the scripted HTTP fake and
/// recording platform fakes: what screen tests drive as a person would.
class AppFixture : public ::testing::Test {
protected:
    AppFixture();
    ~AppFixture() override;

    /// A stage of `w` x `h` screen pixels (default: 640 wide, so design units are pixels),
    /// with a fresh HTTP fake carrying the fixture's default scripts.
    void makeStage(int w = 640, int h = 1136);
    /// Scripts what every test of a fixture is asked without caring (a new fake gets them too);
    /// tests script over them, as the newest matching script wins.
    virtual void scriptDefaults() {}
    /// The harness that drives the stage by instance paths (h().tap("loginBtn")).
    support::Harness& h() { return *harness; }
    /// Makes the root, puts it on the stage and lets the layers be built.
    void startApp();

    /// Lets worker jobs finish, then advances the manual clock.
    void advance(std::int64_t ms) { harness->advance(ms); }
    /// Runs worker results and posted work until nothing is pending; no time passes.
    void settle();
    /// Lets a page transition (entry, exit, show, hide) run to its end, and what it started.
    void passTransition();

    /// Presses and releases at the centre of the object's visible area, through the stage.
    void tap(const display::DisplayObject& obj);
    /// Presses at `from`, moves in `steps` equal moves by (dx, dy) and releases (design units).
    void drag(display::Point from, double dx, double dy, int steps);
    void press(double x, double y);
    void move(double x, double y);
    void release(double x, double y);
    /// The back key, as the hardware sends it.
    void back();

    std::string toast() const;
    /// The centre of an object's visible area in design units.
    display::Point centreOf(const display::DisplayObject& obj) const;

    std::filesystem::path tempDir;
    std::unique_ptr<support::Harness> harness;
    display::EventLoop* loop = nullptr;
    std::unique_ptr<platform::LoopDispatcher<display::EventLoop>> dispatcher;
    std::unique_ptr<support::ScriptedHttp> http;
    std::unique_ptr<platform::Storage> storage;
    support::MemorySecretStore secrets;
    std::unique_ptr<support::ScriptedLocationSensor> location;
    support::RecordingSystemLinks links;
    support::RecordingWebView webView;
    support::RecordingShareBridge share;
    std::unique_ptr<platform::PictureDecoder> pictures;
    std::unique_ptr<platform::JpegEncoder> jpeg;
    std::unique_ptr<platform::WorkerThread> background;
    /// Answers every photo pick with a 300 x 600 JPEG; a test may put another in its place.
    std::unique_ptr<support::FixtureMediaPicker> media;
    support::FixedDevice device{"Linux"};
    display::Stage* stage = nullptr;
    std::shared_ptr<app::orvessa> root;
};

} // namespace apptest
