#include "AppFixture.h"

#include <atomic>
#include <unistd.h>

#include "app/AttTwoBtnView.h"
#include "app/SelListView.h"

namespace apptest {

namespace fs = std::filesystem;

AppFixture::AppFixture() {
    static std::atomic<int> counter{0};
    tempDir = fs::temp_directory_path() /
              ("orvessa-app-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(tempDir);
    loop = std::make_unique<display::EventLoop>(std::make_unique<display::ManualClock>());
    dispatcher = std::make_unique<platform::LoopDispatcher<display::EventLoop>>(*loop);
    http = std::make_unique<support::ScriptedHttp>(*dispatcher);
    storage = std::make_unique<platform::Storage>(tempDir / "storage");
    location = std::make_unique<platform::ScriptedLocationSensor>(false);
    pictures = std::make_unique<platform::PictureDecoder>(*dispatcher);
    jpeg = std::make_unique<platform::JpegEncoder>(*dispatcher);
    orv::Globe::resetRunState();
    orv::AllPages::reset();
    makeStage();
}

AppFixture::~AppFixture() {
    if (stage) stage->removeChildren();
    root.reset();
    stage.reset();
    orv::AllPages::reset();
    orv::AllPages::makeFirstPage = nullptr;
    // Let worker threads finish before the loop they post to goes away.
    pictures.reset();
    jpeg.reset();
    http.reset();
    orv::Services::set({});
    std::error_code ec;
    fs::remove_all(tempDir, ec);
}

void AppFixture::makeStage(int w, int h) {
    stage = std::make_shared<display::Stage>(w, h);
    orv::Services s;
    s.loop = loop.get();
    s.stage = stage.get();
    s.dispatcher = dispatcher.get();
    s.http = http.get();
    s.storage = storage.get();
    s.secrets = &secrets;
    s.location = location.get();
    s.links = &links;
    s.webView = &webView;
    s.share = &share;
    s.jpeg = jpeg.get();
    s.pictures = pictures.get();
    s.device = &device;
    s.assetRoot = ORVESSA_ASSET_DIR;
    orv::Services::set(s);
}

void AppFixture::startApp() {
    root = std::make_shared<orv::orvessa>();
    stage->addChild(root);
    advance(1);
}

void AppFixture::settle() {
    for (int i = 0; i < 1000; ++i) {
        loop->drainWorkers(5000);
        if (!loop->runOnce() && loop->workInFlight() == 0) return;
    }
}

void AppFixture::advance(std::int64_t ms) {
    settle();
    loop->advance(ms);
    settle();
}

display::Point AppFixture::centreOf(const display::DisplayObject& obj) const {
    auto b = obj.stageBounds();
    EXPECT_TRUE(b.has_value()) << obj.debugPath() << " has no extent";
    if (!b) return {};
    const double s = orv::Globe::SCALE_NUM;
    return {(b->x + b->width / 2) / s, (b->y + b->height / 2) / s};
}

void AppFixture::press(double x, double y) {
    const double s = orv::Globe::SCALE_NUM;
    stage->pointerDown(x * s, y * s);
}
void AppFixture::move(double x, double y) {
    const double s = orv::Globe::SCALE_NUM;
    stage->pointerMove(x * s, y * s);
}
void AppFixture::release(double x, double y) {
    const double s = orv::Globe::SCALE_NUM;
    stage->pointerUp(x * s, y * s);
    settle();
}

void AppFixture::tap(const display::DisplayObject& obj) {
    auto c = centreOf(obj);
    press(c.x, c.y);
    release(c.x, c.y);
}

void AppFixture::drag(display::Point from, double dx, double dy, int steps) {
    press(from.x, from.y);
    for (int i = 1; i <= steps; ++i) move(from.x + dx * i / steps, from.y + dy * i / steps);
    release(from.x + dx, from.y + dy);
}

void AppFixture::back() {
    stage->backKey();
    settle();
}

std::string AppFixture::toast() const { return orv::orvessa::myAtt ? orv::orvessa::myAtt->text() : std::string(); }

} // namespace apptest
