// The home page as a customer sees it on a 1080 x 1920 phone: the customer shell with its tab
// bar, the city, the banner of three pictures and the four entries, fed by an in-process server
// stand-in. One full frame, and frames of a one-second scroll of the page (a drag of 60 moves,
// a frame each). Goal: median frame under 8 ms (two frames of slack at 60 Hz).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include "app/AllPages.h"
#include "app/Services.h"
#include "app/kit/MySprite.h"
#include "app/orvessa.h"
#include "desktop/Driver.h"
#include "desktop/Session.h"
#include "display/Display.h"
#include "platform/Dispatcher.h"
#include "platform/Http.h"
#include "platform/JpegEncoder.h"
#include "platform/LocationSensor.h"
#include "platform/NoLocationSensor.h"
#include "platform/PictureDecoder.h"
#include "platform/Storage.h"
#include "render/Renderer.h"

namespace {

/// Answers the shell's requests the way the demo server does, in a later turn.
class CannedServer final : public platform::Http {
public:
    explicit CannedServer(platform::Dispatcher& d) : dispatcher_(d) {
        for (auto colour : {0xFF2E8B57u, 0xFF4682B4u, 0xFFCD853Fu})
            banners_.push_back(*platform::encodeJpeg(*display::Picture::make(750, 352, colour), 85));
    }
    void cancel(platform::RequestId) override {}

protected:
    platform::RequestId start(platform::HttpRequest request, platform::HttpCallback done) override {
        platform::HttpResult r;
        r.outcome = platform::HttpOutcome::ok;
        r.status = 200;
        const auto& url = request.url;
        auto text = [&](const std::string& s) { r.body.assign(s.begin(), s.end()); };
        if (url.ends_with("city_findAll"))
            text(R"({"message":"1","cityList":[{"id":"1","name":"上海"},{"id":"2","name":"杭州"}]})");
        else if (url.ends_with("picture_findByType"))
            text(R"({"message":"1","pictures":[{"url":"b0.jpg","picurl":""},{"url":"b1.jpg","picurl":""},)"
                 R"({"url":"b2.jpg","picurl":""}]})");
        else if (url.ends_with(".jpg"))
            r.body = banners_[static_cast<size_t>(url[url.size() - 5] - '0') % banners_.size()];
        else
            return ++next_; // the location services stay silent
        dispatcher_.workBegan();
        dispatcher_.postFromWorker([done = std::move(done), r = std::move(r)]() mutable { done(std::move(r)); });
        dispatcher_.workEnded();
        return ++next_;
    }

private:
    platform::Dispatcher& dispatcher_;
    std::vector<platform::Bytes> banners_;
    platform::RequestId next_ = 0;
};

/// Opens the customer shell at once, as the opening screen does when it leaves.
class HandOver : public app::MySprite {
public:
    void init() override {
        inNum = 0;
        app::services().loop->post([] { app::AllPages::host()->addCView(); });
    }
};

struct RootApp final : desktop::App {
    display::DisplayObjectPtr makeRoot(desktop::RunnerContext&) override { return std::make_shared<app::orvessa>(); }
};

/// The whole app on a manual clock, with the home page up and its banner loaded.
struct HomeScreen {
    RootApp rootApp; // outlives the session, which tells it when the run ends
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("orvessa-home-bench-" + std::to_string(::getpid()));
    desktop::Session session{1080, 1920, true};
    desktop::Driver driver{session};
    platform::LoopDispatcher<display::EventLoop> dispatcher{session.loop()};
    CannedServer http{dispatcher};
    platform::Storage storage{dir};
    platform::NoLocationSensor location;
    platform::PictureDecoder pictures{dispatcher};
    platform::JpegEncoder jpeg{dispatcher};

    HomeScreen() {
        app::Services s;
        s.loop = &session.loop();
        s.stage = &session.stage();
        s.dispatcher = &dispatcher;
        s.http = &http;
        s.storage = &storage;
        s.location = &location;
        s.pictures = &pictures;
        s.jpeg = &jpeg;
        s.assetRoot = ORVESSA_ASSET_DIR;
        app::Services::set(s);
        app::AllPages::makeFirstPage = [] {
            return std::static_pointer_cast<app::MySprite>(std::make_shared<HandOver>());
        };
        session.start(rootApp, true);
        driver.wait(3000);
        driver.settle();
    }
    ~HomeScreen() {
        session.stage().removeChildren();
        app::orvessa::resetAll();
        app::AllPages::makeFirstPage = nullptr;
        app::Services::set({});
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_HomeFrame(benchmark::State& state) {
    HomeScreen home;
    auto& renderer = home.session.renderer();
    auto target = display::Picture::make(1080, 1920);
    renderer.render(home.session.stage(), *target, 0xFFF5F5F5);
    for (auto _ : state) {
        renderer.render(home.session.stage(), *target, 0xFFF5F5F5);
        benchmark::DoNotOptimize(target->pixels.data());
    }
    state.counters["drawn"] = renderer.drawnLastFrame();
}
BENCHMARK(BM_HomeFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_HomeScrollOneSecond(benchmark::State& state) {
    HomeScreen home;
    auto& renderer = home.session.renderer();
    auto target = display::Picture::make(1080, 1920);
    // A drag up the entries, a frame each sixtieth of a second; each iteration is one frame.
    int frame = 0;
    for (auto _ : state) {
        if (frame % 60 == 0) {
            if (frame > 0) home.driver.release(320, 300);
            home.driver.press(320, 900);
        }
        home.driver.move(320, 900 - 10.0 * (frame % 60 + 1));
        home.session.loop().advance(16);
        renderer.render(home.session.stage(), *target, 0xFFF5F5F5);
        benchmark::DoNotOptimize(target->pixels.data());
        ++frame;
    }
    home.driver.release(320, 300);
}
BENCHMARK(BM_HomeScrollOneSecond)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
