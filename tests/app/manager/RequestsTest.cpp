/*
 * Follows a request from the call that starts it to the event or handler that hears its end. The
 * RealServer tests go through curl to an HTTP server on a loopback port, whose routes run off the
 * test's thread and share a few fields with it under a mutex. The Channel tests script the answers
 * instead, so that one can be held back and released at a chosen moment while pages, pictures, the
 * loading cover and its counter are looked at. In both, results arrive while the event loop runs,
 * so a test must settle or step the loop before it checks an outcome.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "AppFixture.h"
#include "app/kit/MySprite.h"
#include "app/kit/PictureStrip.h"
#include "app/manager/PicEvent.h"
#include "app/manager/PicLoader.h"
#include "app/manager/Records.h"
#include "app/manager/UrlEvent.h"
#include "app/manager/UrlManager.h"
#include "artwork/Artwork.h"
#include "platform/CurlHttp.h"
#include "platform/JpegEncoder.h"

using namespace app;
using nlohmann::json;

namespace {

// One flat colour is enough here: the tests recognise a decoded picture by its width alone.
platform::Bytes jpegOf(int w, int h) {
    auto pic = display::Picture::make(w, h, 0xFF336699);
    return *platform::encodeJpeg(*pic, 80);
}

/// Records every event a manager or loader raises.
struct Recorder {
    std::vector<std::string> types;
    // Result of the latest UrlEvent. An event of another class leaves it as it was, though its
    // type is still recorded.
    json last;
    // The listeners capture this recorder by address, so it must stay alive and in place for as
    // long as `d` can raise events.
    void watch(display::EventDispatcher& d) {
        for (const char* t : {UrlEvent::LOADED, UrlEvent::IO_ERROR, UrlEvent::DELAY_ERROR})
            d.addListener(t, [this](display::Event& e) {
                types.push_back(e.type);
                if (auto* u = dynamic_cast<UrlEvent*>(&e)) last = u->result;
            });
    }
};

/// A real HTTP server on loopback for the whole request path through curl.
class RealServer : public apptest::AppFixture {
protected:
    // The order matters: routes are registered before the listener runs, the port is known once
    // the socket is bound, and both the curl client and the address built from that port are in
    // place before startApp().
    void SetUp() override {
        // The decoded variables go back in the answer, while lastTarget keeps the raw path and
        // query. The raw form is needed to tell whether a bare address was sent with a trailing
        // "?".
        server.Get("/massagist/echo", [this](const httplib::Request& req, httplib::Response& res) {
            json vars = json::object();
            for (auto& [k, v] : req.params) vars[k] = v;
            {
                std::lock_guard lock(mutex);
                lastTarget = req.target;
            }
            res.set_content(json{{"message", "1"}, {"vars", vars}}.dump(), "application/json");
        });
        // This route and the next two answer with a good status but without a JSON object: a bare
        // null, a page that is no JSON, and an array.
        server.Get("/massagist/null", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("null", "application/json");
        });
        server.Get("/massagist/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>busy</html>", "text/html");
        });
        server.Get("/massagist/array", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("[1,2]", "application/json");
        });
        // The body would pass as a good answer, so an IO_ERROR from this route can come from the
        // status alone.
        server.Get("/massagist/error", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content(R"({"message":"1"})", "application/json");
        });
        server.Get("/massagist/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex);
            // Waiting gives up the mutex, so the test can take it to set `go`. The predicate also
            // covers a notice sent before the wait began, and the ten seconds end the handler even
            // if `go` is never set.
            released.wait_for(lock, std::chrono::seconds(10), [this] { return go; });
            res.set_content(R"({"message":"1"})", "application/json");
        });
        server.Post("/massagist/upload", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            lastBody = req.body;
            lastType = req.get_header_value("Content-Type");
            res.set_content(R"({"message":"1"})", "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
        // listen_after_bind() blocks until the server is stopped, hence a thread of its own.
        thread = std::thread([this] { server.listen_after_bind(); });
        // A stop() that comes before the listener runs is lost and join() would wait for ever.
        while (!server.is_running()) std::this_thread::yield();
        curl = std::make_unique<platform::CurlHttp>(*dispatcher);
        services().http = curl.get();
        Globe::DEBUG_WEBSITE = "http://127.0.0.1:" + std::to_string(port) + "/massagist/";
        startApp();
    }
    // `go` is set first, because a handler still waiting in the slow route would hold up the join
    // for as long as ten seconds. The join itself is required: destroying a joinable std::thread
    // ends the program.
    void TearDown() override {
        {
            std::lock_guard lock(mutex);
            go = true;
        }
        released.notify_all();
        // The services hold a bare pointer, so it is cleared before the client behind it is
        // destroyed.
        services().http = nullptr;
        curl.reset();
        server.stop();
        thread.join();
        Globe::DEBUG_WEBSITE = Globe::WEBSITE;
    }
    // Sends one request through a manager of its own and turns the loop until the first event, for
    // at most 200 rounds, since the answer crosses a real socket and may not be there after one
    // settle(). If nothing arrives, the recorder comes back with `types` empty, so callers check
    // its size or content first.
    Recorder run(const std::string& op, UrlVars vars = {}, bool post = false, platform::Bytes body = {}) {
        Recorder r;
        auto m = std::make_shared<UrlManager>();
        r.watch(*m);
        m->urlLoad(op, std::move(vars), post, std::move(body));
        EXPECT_TRUE(r.types.empty()) << "a result never arrives inside the call that started it";
        for (int i = 0; i < 200 && r.types.empty(); ++i) settle();
        return r;
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::unique_ptr<platform::CurlHttp> curl;
    // Guards `go` and the last* texts, which the server's threads share with the test. `released`
    // wakes a handler that waits for `go`.
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
    std::string lastTarget, lastBody, lastType;
};

} // namespace

TEST_F(RealServer, AnswersDecodeOrEndInIoError) {
    struct Case {
        const char* op;
        const char* want;
    };
    // Of these, echo alone gives a JSON object with a good status. No route is registered for
    // "missing", so httplib answers it with 404.
    const Case cases[] = {{"echo", UrlEvent::LOADED},    {"null", UrlEvent::IO_ERROR},
                          {"text", UrlEvent::IO_ERROR},  {"array", UrlEvent::IO_ERROR},
                          {"error", UrlEvent::IO_ERROR}, {"missing", UrlEvent::IO_ERROR}};
    for (const auto& c : cases) {
        auto r = run(c.op);
        ASSERT_EQ(r.types.size(), 1u) << c.op;
        EXPECT_EQ(r.types[0], c.want) << c.op;
        EXPECT_EQ(AllPages::loadingCount(), 0) << c.op << ": every end lowers the counter once";
        EXPECT_FALSE(orvessa::myLoading->visible);
    }
}

TEST_F(RealServer, QueryIsEncodedAndABareAddressHasNone) {
    // Sent raw, the "&" would split the first value in two, so getting the same three variables
    // back shows that each was encoded.
    auto r = run("echo", {{"name", "上海 & 北京"}, {"eq", "a=b"}, {"blank", " "}});
    ASSERT_EQ(r.types, std::vector<std::string>{UrlEvent::LOADED});
    EXPECT_EQ(r.last["vars"], (json{{"name", "上海 & 北京"}, {"eq", "a=b"}, {"blank", " "}}));
    run("echo");
    std::lock_guard lock(mutex);
    EXPECT_EQ(lastTarget, "/massagist/echo");
}

TEST_F(RealServer, PostSendsRawBytes) {
    // The zero byte would cut the body short if it were treated as a C string, which is also why
    // the expected text below is built with its length of 4.
    auto r = run("upload?id=7", {}, true, platform::Bytes{0xFF, 0xD8, 0x00, 0x01});
    ASSERT_EQ(r.types, std::vector<std::string>{UrlEvent::LOADED});
    std::lock_guard lock(mutex);
    EXPECT_EQ(lastBody, std::string("\xFF\xD8\x00\x01", 4));
    EXPECT_EQ(lastType, "application/octet-stream");
}

TEST_F(RealServer, SilenceTimesOutAndTheLateAnswerIsIgnored) {
    Recorder r;
    auto m = std::make_shared<UrlManager>();
    r.watch(*m);
    m->urlLoad("slow");
    EXPECT_EQ(AllPages::loadingCount(), 1);
    // The two steps pin the limit to the millisecond: at TIME_LIMIT_MS - 1 nothing has been
    // raised, and one more ends the request.
    loop->advance(UrlManager::TIME_LIMIT_MS - 1);
    EXPECT_TRUE(r.types.empty());
    loop->advance(1);
    EXPECT_EQ(r.types, std::vector<std::string>{UrlEvent::DELAY_ERROR});
    EXPECT_EQ(AllPages::loadingCount(), 0);
    {
        std::lock_guard lock(mutex);
        go = true;
    }
    released.notify_all();
    // These rounds give the released answer a chance to arrive; a count still at 1 afterwards
    // means that it was dropped.
    for (int i = 0; i < 20; ++i) settle();
    EXPECT_EQ(r.types.size(), 1u) << "the late answer is not read";
    // The manager is ready for the next request.
    m->urlLoad("echo");
    // The DELAY_ERROR is already recorded, so the wait is for a second event.
    for (int i = 0; i < 200 && r.types.size() < 2; ++i) settle();
    EXPECT_EQ(r.types.back(), UrlEvent::LOADED);
}

TEST_F(RealServer, RefusedConnectionIsIoError) {
    // Port 1 is expected to have no listener. TearDown() puts the address back for later tests.
    Globe::DEBUG_WEBSITE = "http://127.0.0.1:1/massagist/";
    auto r = run("echo");
    EXPECT_EQ(r.types, std::vector<std::string>{UrlEvent::IO_ERROR});
}

namespace {

class ChannelPage : public MySprite {
public:
    std::vector<std::string> got;
    void init() override { inNum = 0; }
    // Starts the next request from inside the handler of the last: step 1 asks for 2, step 2 asks
    // for 3, and step 3 asks for nothing. std::stoi throws on a text without digits, so each
    // scripted answer must carry "step".
    void chainStep(const Json& j) {
        got.push_back(rec::text(j, "step"));
        const int n = std::stoi(got.back());
        if (n < 3) urlLoad("step", {{"n", std::to_string(n + 1)}}, &ChannelPage::chainStep);
    }
};

class Channel : public apptest::AppFixture {
protected:
    void SetUp() override { startApp(); }
    // The returned pointer also keeps the page alive, so a test of its destruction must reset it
    // before looking.
    std::shared_ptr<ChannelPage> page() {
        auto p = std::make_shared<ChannelPage>();
        AllPages::addPage(p);
        return p;
    }
};

} // namespace

TEST_F(Channel, AChainOfCountedRequestsKeepsTheCoverUpWithoutAGap) {
    for (int n = 1; n <= 3; ++n)
        http->on("step", [n](const support::ScriptedHttp::Request& r) { return r.var("n") == std::to_string(n); })
            .json({{"message", "1"}, {"step", std::to_string(n)}});
    auto p = page();
    p->urlLoad("step", {{"n", "1"}}, &ChannelPage::chainStep);
    int gaps = 0;
    // Stepping one turn at a time lets the cover be seen between an answer and the request that
    // follows it, which settle() would run past. The limit of 100 ends a chain that stalls.
    for (int i = 0; i < 100 && p->got.size() < 3; ++i) {
        loop->drainWorkers(1000);
        loop->runOnce();
        // Once the third answer is in, the cover may go down, so those turns are not counted as
        // gaps.
        if (p->got.size() < 3 && !orvessa::myLoading->visible) ++gaps;
    }
    EXPECT_EQ(p->got, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(gaps, 0);
    settle();
    EXPECT_FALSE(orvessa::myLoading->visible);
    EXPECT_EQ(AllPages::loadingCount(), 0);
}

TEST_F(Channel, AnUncountedEndHidesTheCoverEarly) {
    http->on("counted").hold().json({{"message", "1"}});
    http->on("quiet").json({{"message", "1"}});
    auto p = page();
    int handled = 0;
    p->urlLoad("counted", {}, [&](const json&) { ++handled; });
    // This request does not raise the counter, yet its end lowers it: "counted" brings it to 1,
    // the end of "quiet" to 0, and the later end of "counted" leaves it at 0 instead of -1.
    p->urlLoad("quiet", {}, [&](const json&) { ++handled; }, {}, {.loading = false});
    settle();
    EXPECT_FALSE(orvessa::myLoading->visible) << "the floor absorbs the uncounted end";
    http->release("counted");
    settle();
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(AllPages::loadingCount(), 0);
}

TEST_F(Channel, EachAnswerReachesTheHandlerNamedForItsRequest) {
    // Holding the first request makes the answers come back in reverse order, so handlers matched
    // by arrival would be swapped.
    http->on("first").hold().json({{"message", "1"}, {"who", "first"}});
    http->on("second").json({{"message", "1"}, {"who", "second"}});
    auto p = page();
    std::vector<std::string> a, b;
    p->urlLoad("first", {}, [&](const json& j) { a.push_back(j["who"]); });
    p->urlLoad("second", {}, [&](const json& j) { b.push_back(j["who"]); });
    settle();
    http->release("first");
    settle();
    EXPECT_EQ(a, std::vector<std::string>{"first"});
    EXPECT_EQ(b, std::vector<std::string>{"second"});
}

TEST_F(Channel, APageThatLeftIsDestroyedAndHearsNoneOfItsPendingAnswers) {
    http->on("late").hold().json({{"message", "1"}});
    auto p = page();
    int calls = 0;
    p->urlLoad(
        "late", {}, [&](const json&) { ++calls; }, [&](const UrlFailure&) { ++calls; });
    EXPECT_EQ(AllPages::loadingCount(), 1);
    std::weak_ptr<ChannelPage> weak = p;
    p->clearFn();
    EXPECT_EQ(AllPages::loadingCount(), 0) << "leaving drops the request and lowers the counter";
    EXPECT_TRUE(http->requests().back().cancelled);
    // With the page removed and the test's own pointer gone, expired() shows that neither the
    // request nor its two handlers own the page.
    p->removeSelf();
    p.reset();
    EXPECT_TRUE(weak.expired()) << "a pending request never keeps its page";
    http->release("late");
    settle();
    EXPECT_EQ(calls, 0);
}

TEST_F(Channel, ASaveThatMustFinishIsHeardAfterLeavingAndThenReleasesThePage) {
    http->on("save").hold().json({{"message", "1"}});
    auto p = page();
    int calls = 0;
    // The same leaving steps as in the test above, but afterLeaving keeps the request through
    // clearFn(), and the request keeps the page until its answer has been handled.
    p->urlLoad("save", {}, [&](const json&) { ++calls; }, {}, {.afterLeaving = true});
    std::weak_ptr<ChannelPage> weak = p;
    p->clearFn();
    p->removeSelf();
    p.reset();
    passTransition();
    EXPECT_FALSE(weak.expired()) << "the page waits for the answer it asked to hear";
    http->release("save");
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(weak.expired()) << "and then the page is released";
}

TEST_F(Channel, PicturesLoadAndFailThroughTheirHandlers) {
    http->on("ok.jpg").body(jpegOf(64, 32));
    http->on("garbage.jpg").body("not a picture");
    auto p = page();
    display::BitmapPtr got;
    int fails = 0;
    p->picLoad(
        "ok.jpg", [&](const display::BitmapPtr& b) { got = b; }, [&] { ++fails; });
    p->picLoad(
        "garbage.jpg", [&](const display::BitmapPtr&) { ADD_FAILURE(); }, [&] { ++fails; });
    // Its failure has nobody to tell, so `fails` stays at the 1 from the request before, but the
    // end must still lower the counter to 0.
    p->picLoad("garbage.jpg", [&](const display::BitmapPtr&) { ADD_FAILURE(); }); // no failure handler
    settle();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->width(), 64);
    EXPECT_EQ(fails, 1);
    EXPECT_EQ(AllPages::loadingCount(), 0);
}

TEST_F(Channel, PackagedPicturesAreReadAsIs) {
    // A packaged file needs no server: nothing goes over the wire.
    auto loader = std::make_shared<PicLoader>();
    display::BitmapPtr got;
    loader->addListener(PicEvent::LOADED, [&](display::Event& e) { got = static_cast<PicEvent&>(e).result; });
    loader->picLoad("com/pics/share.jpg", false, true);
    settle();
    ASSERT_TRUE(got);
    EXPECT_GE(got->width(), 120);
    EXPECT_TRUE(http->requests().empty());
}

TEST_F(Channel, RowPicturesSkipEmptyAndFailedAndStopOnRebuild) {
    http->on("a.jpg").body(jpegOf(200, 100));
    http->on("bad.jpg").fail();
    http->on("c.jpg").body(jpegOf(50, 50));
    std::vector<display::SpritePtr> rows;
    // Each row gets an empty holder under the name that intoRows() is given to find it by.
    for (int i = 0; i < 4; ++i) {
        auto row = std::make_shared<display::Sprite>();
        auto holder = std::make_shared<display::Sprite>();
        holder->name = "picMc";
        row->addChild(holder);
        rows.push_back(row);
    }
    auto p = page();
    PictureStrip pics(*p);
    // Address i belongs to row i. The empty address and the failed one leave rows 1 and 2 bare
    // without shifting c.jpg out of row 3.
    pics.start({"a.jpg", "", "bad.jpg", "c.jpg"}, PictureStrip::intoRows(rows, "picMc", 100));
    settle();
    auto holderOf = [&](int i) { return rows[static_cast<size_t>(i)]->child<display::Sprite>("picMc"); };
    ASSERT_EQ(holderOf(0)->numChildren(), 1);
    // The width is fitted both ways: 200 is reduced to 100 here, and 50 is enlarged to 100 in row
    // 3.
    EXPECT_DOUBLE_EQ(holderOf(0)->width(), 100);
    EXPECT_EQ(holderOf(1)->numChildren(), 0);
    EXPECT_EQ(holderOf(2)->numChildren(), 0);
    ASSERT_EQ(holderOf(3)->numChildren(), 1);
    EXPECT_DOUBLE_EQ(holderOf(3)->width(), 100);
    EXPECT_FALSE(pics.running());

    // A rebuild while a picture is on its way: the late picture must not land in the new rows.
    http->on("slow.jpg").hold().body(jpegOf(10, 10));
    std::vector<display::SpritePtr> fresh = {rows[0]};
    // Row 0 still shows a.jpg from the first run; it is emptied so that a child found there at the
    // end would have to be a wrong one.
    holderOf(0)->removeChildren();
    pics.start({"slow.jpg"}, PictureStrip::intoRows({rows[1]}, "picMc", 0));
    // Replaces the run that waits for slow.jpg. Row 1 belongs to the dropped run and row 0 to the
    // new one, whose single address is empty, so both must be bare after the release.
    pics.start({""}, PictureStrip::intoRows(fresh, "picMc", 0));
    http->release("slow.jpg");
    settle();
    EXPECT_EQ(holderOf(0)->numChildren(), 0);
    EXPECT_EQ(holderOf(1)->numChildren(), 0);
    EXPECT_EQ(AllPages::loadingCount(), 0);
}
