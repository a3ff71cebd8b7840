/*
 * Builds one app instance per test around fakes, drives it by touch and clock, and takes it down
 * so that the next test starts clean. makeStage wires a harness, its event loop and the services
 * that post to it into app::Services; startApp then puts the root on that stage. Gestures go in at
 * design units through the harness, and settle runs whatever work they caused.
 */
#include "AppFixture.h"

#include <unistd.h>
#include <atomic>

namespace apptest {

namespace fs = std::filesystem;

AppFixture::AppFixture() {
    static std::atomic<int> counter{0};
    // The process id separates parallel test processes and the counter separates fixtures within
    // one: process 4242 makes orvessa-app-4242-0, then orvessa-app-4242-1.
    tempDir =
        fs::temp_directory_path() / ("orvessa-app-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(tempDir);
    storage = std::make_unique<platform::Storage>(tempDir / "storage");
    location = std::make_unique<support::ScriptedLocationSensor>(false);
    makeStage();
}

AppFixture::~AppFixture() {
    if (stage) stage->removeChildren();
    root.reset();
    // Every static of the app, so the next test starts as a new run does.
    app::orvessa::resetAll();
    app::AllPages::makeFirstPage = nullptr;
    // The services go before the pieces behind them: what the workers, the fake and the loop
    // drop may release a page, whose requests must then find no half-destroyed client.
    app::Services::set({});
    background.reset();
    pictures.reset();
    jpeg.reset();
    media.reset();
    http.reset();
    dispatcher.reset();
    harness.reset();
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    fs::remove_all(tempDir, ec);
}

void AppFixture::makeStage(int w, int h) {
    app::Services::set({});
    background.reset();
    pictures.reset();
    jpeg.reset();
    media.reset();
    http.reset();
    dispatcher.reset();
    // This assignment destroys the previous harness and its loop, so all that posts through the
    // old dispatcher is gone by now. Storage, location and secrets are not remade and keep their
    // contents.
    harness = std::make_unique<support::Harness>(w, h);
    loop = &harness->loop();
    stage = &harness->stage();
    dispatcher = std::make_unique<platform::LoopDispatcher<display::EventLoop>>(*loop);
    http = std::make_unique<support::ScriptedHttp>(*dispatcher);
    pictures = std::make_unique<platform::PictureDecoder>(*dispatcher);
    jpeg = std::make_unique<platform::JpegEncoder>(*dispatcher);
    background = std::make_unique<platform::WorkerThread>(*dispatcher);
    media = std::make_unique<support::FixtureMediaPicker>(
        *dispatcher, platform::encodeJpeg(*display::Picture::make(300, 600, 0xFF5599CC), 80));
    app::orvessa::resetAll();
    app::Services s;
    s.loop = loop;
    s.stage = stage;
    s.dispatcher = dispatcher.get();
    s.http = http.get();
    s.storage = storage.get();
    s.secrets = &secrets;
    s.background = background.get();
    s.location = location.get();
    s.links = &links;
    s.webView = &webView;
    s.share = &share;
    s.jpeg = jpeg.get();
    s.media = media.get();
    s.pictures = pictures.get();
    s.device = &device;
    s.assetRoot = ORVESSA_ASSET_DIR;
    app::Services::set(s);
    // During the constructor's call this runs the empty base version, because the derived part
    // does not exist yet; an override takes effect when makeStage is called again.
    scriptDefaults();
}

void AppFixture::startApp() {
    harness->hooks().toastText = [] { return app::orvessa::myAtt ? app::orvessa::myAtt->text() : std::string(); };
    harness->start([this](desktop::RunnerContext&) {
        root = std::make_shared<app::orvessa>();
        return root;
    });
    advance(1);
}

void AppFixture::settle() {
    // Work in flight is read after the loop's turn, so a job started by that turn earns another
    // round. The cap ends the wait if work keeps reposting itself.
    for (int i = 0; i < 1000; ++i) {
        loop->drainWorkers(5000);
        if (!loop->runOnce() && loop->workInFlight() == 0) return;
    }
}

void AppFixture::passTransition() {
    // The tween time, and the 100 ms after a show before the back key counts again.
    advance(static_cast<std::int64_t>(app::Globe::TWEEN_TIME * 1000) + 100);
    settle();
}

display::Point AppFixture::centreOf(const display::DisplayObject& obj) const {
    auto area = harness->driver().visibleArea(obj);
    EXPECT_TRUE(area.has_value()) << obj.debugPath() << " is not on the screen";
    if (!area) return {};
    // The visible area is in screen pixels: at scale 1.5, a centre at x 480 becomes 320.
    const double s = harness->scale();
    return {area->center().x / s, area->center().y / s};
}

void AppFixture::press(double x, double y) { harness->press(x, y); }
void AppFixture::move(double x, double y) { harness->move(x, y); }
void AppFixture::release(double x, double y) {
    harness->release(x, y);
    settle();
}

void AppFixture::tap(const display::DisplayObject& obj) {
    auto c = centreOf(obj);
    press(c.x, c.y);
    release(c.x, c.y);
}

void AppFixture::drag(display::Point from, double dx, double dy, int steps) {
    press(from.x, from.y);
    // With dx 100 and 4 steps the moves land at 25, 50, 75 and 100, so the last one is already at
    // the release point.
    for (int i = 1; i <= steps; ++i) move(from.x + dx * i / steps, from.y + dy * i / steps);
    release(from.x + dx, from.y + dy);
}

void AppFixture::back() {
    harness->back();
    settle();
}

std::string AppFixture::toast() const { return harness->toast(); }

} // namespace apptest
