// The real curl client against a cpp-httplib server on loopback.
#include "platform/CurlHttp.h"
#include "platform/QueuedDispatcher.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <condition_variable>
#include <thread>

using namespace platform;

namespace {

// Runs a real server on its own thread while the test thread drives the dispatcher, so client
// callbacks run inside runUntil or runUntilIdle. The routes mostly echo what the server received,
// which lets a test check what was sent. Only hanging and releaseHang are shared with the /hang
// handler, and hangMutex guards them.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Sends small answers at once instead of letting TCP hold them back to be joined with
        // later data.
        server.set_tcp_nodelay(true);
        server.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // The raw target, then each variable as the server decoded it, one per line.
            std::string text = req.target + "\n";
            for (const auto& [name, value] : req.params) text += name + "=" + value + "\n";
            res.set_content(text, "text/plain");
        });
        server.Get("/pics/.*", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.path, "text/plain"); // as the server decoded it
        });
        server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Content-Type") + "\n" + req.body, "text/plain");
        });
        server.Get("/login", [](const httplib::Request&, httplib::Response& res) {
            // Path=/ makes the cookie valid for the whole server, so /whoami receives it too.
            res.set_header("Set-Cookie", "session=s3cr3t; Path=/; HttpOnly");
            res.set_content("{}", "application/json");
        });
        server.Get("/whoami", [](const httplib::Request& req, httplib::Response& res) {
            // Without a Cookie header this is an empty string, so an empty body means that no
            // session was sent.
            res.set_content(req.get_header_value("Cookie"), "text/plain");
        });
        server.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("server error page", "text/html");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // This answer announces its length in a header, whereas the chunked one below does
            // not. There the client can notice an oversized body only by counting the bytes as
            // they arrive.
            res.set_content(std::string(kBig, 'x'), "application/octet-stream");
        });
        server.Get("/bigChunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                // The offset counts bytes already sent. At 64 KiB a piece, 32 pieces make exactly
                // kBig, and the next call ends the body.
                if (offset >= kBig)
                    sink.done();
                else
                    sink.write(std::string(64 * 1024, 'x').data(), 64 * 1024);
                return true;
            });
        });
        server.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(hangMutex);
            // Counted under the lock and announced, so a test can wait until its request has
            // really reached the server.
            ++hanging;
            hangChanged.notify_all();
            // Blocks a server thread until releaseHang is set. The flag is not reset within a
            // test, so a later /hang request is answered without waiting.
            hangChanged.wait(lock, [this] { return releaseHang; });
            res.set_content("late", "text/plain");
        });
        // The system picks a free port, and it is known before the server thread starts, so url()
        // is usable as soon as SetUp returns.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        serverThread = std::thread([this] { server.listen_after_bind(); });
    }

    void TearDown() override {
        {
            // A handler still blocked in /hang must be let go before the server is stopped, or the
            // join below would wait for it forever.
            std::lock_guard lock(hangMutex);
            releaseHang = true;
        }
        hangChanged.notify_all();
        http.reset();
        server.stop();
        serverThread.join();
        // Every job that began has ended, whatever happened to it.
        EXPECT_TRUE(dispatcher.runUntilIdle());
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    // Sends a GET and runs the loop until its one result arrives.
    HttpResult fetch(const std::string& address, Variables vars = {}, size_t cap = kAnswerBodyCap) {
        std::optional<HttpResult> result;
        http->get(
            address, std::move(vars), [&](HttpResult r) { result = std::move(r); }, cap);
        EXPECT_TRUE(dispatcher.runUntil([&] { return result.has_value(); }));
        // If nothing arrived, the failure is already recorded above, and a default result lets the
        // test carry on without reading an empty optional.
        return result.value_or(HttpResult{});
    }

    static constexpr size_t kBig = 2u << 20;

    QueuedDispatcher dispatcher;
    // Declared after the dispatcher it refers to, so it is destroyed first even if TearDown did
    // not reset it.
    std::unique_ptr<CurlHttp> http = std::make_unique<CurlHttp>(dispatcher);
    httplib::Server server;
    std::thread serverThread;
    int port = 0;

    std::mutex hangMutex;
    std::condition_variable hangChanged;
    int hanging = 0;
    bool releaseHang = false;
};

TEST_F(HttpTest, GetSendsTheEncodedQueryAndNothingWithoutVariables) {
    struct Case {
        std::string path;
        Variables vars;
        std::string target;
    };
    // An address that already has a query is extended with "&" instead of a second "?". A blank
    // becomes %20, an empty value keeps its "=", and each of the six UTF-8 bytes of the city name
    // is escaped.
    const Case cases[] = {
        {"/echo", {}, "/echo"},
        {"/echo", {{"city", "上海"}}, "/echo?city=%E4%B8%8A%E6%B5%B7"},
        {"/echo", {{"q", "a&b=c d"}, {"empty", ""}, {"n", "10"}}, "/echo?q=a%26b%3Dc%20d&empty=&n=10"},
        {"/echo?id=7", {{"a", "1"}}, "/echo?id=7&a=1"},
        {"/echo?id=7", {}, "/echo?id=7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        HttpResult r = fetch(url(c.path), c.vars);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.status, 200);
        std::string expected = c.target + "\n";
        // The server reads back exactly the values that were sent.
        auto all = c.vars;
        // The id comes from the address and not from the variables, but the server reports both
        // alike.
        if (c.path.find("id=7") != std::string::npos) all.insert(all.begin(), {"id", "7"});
        // For {"a", "1"} on "/echo?id=7" the server sees id first but lists a=1 before id=7.
        std::sort(all.begin(), all.end()); // httplib keeps its parameters sorted by name
        for (const auto& [name, value] : all) expected += name + "=" + value + "\n";
        EXPECT_EQ(r.text(), expected);
    }
}

TEST_F(HttpTest, PicturePathsWithBlanksAndChineseAreSent) {
    HttpResult r = fetch(url("/pics/head photo/上海 1.jpg"));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.text(), "/pics/head photo/上海 1.jpg");
    // Already-encoded addresses are left alone.
    EXPECT_EQ(fetch(url("/pics/a%20b.jpg")).text(), "/pics/a b.jpg");
}

TEST_F(HttpTest, PostSendsRawBytesAsOctetStream) {
    // The zero bytes are deliberate: code treating the body as a C string would stop after two
    // bytes. The expected string is built from an iterator range for the same reason.
    Bytes body = {0xFF, 0xD8, 0x00, 'j', 'p', 'g', 0x00, 0xD9};
    std::optional<HttpResult> result;
    http->post(url("/echo"), body, [&](HttpResult r) { result = std::move(r); });
    ASSERT_TRUE(dispatcher.runUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->ok()) << result->error;
    std::string expected = "application/octet-stream\n" + std::string(body.begin(), body.end());
    EXPECT_EQ(result->text(), expected);
}

TEST_F(HttpTest, CookieSetByOneAnswerGoesWithTheNextRequest) {
    EXPECT_EQ(fetch(url("/whoami")).text(), "");
    ASSERT_TRUE(fetch(url("/login")).ok());
    EXPECT_EQ(fetch(url("/whoami")).text(), "session=s3cr3t");

    // The jar belongs to the client, so another run starts without the session.
    http = std::make_unique<CurlHttp>(dispatcher);
    EXPECT_EQ(fetch(url("/whoami")).text(), "");
}

TEST_F(HttpTest, FailuresAreReportedAsTheirKind) {
    // A port that was just free: nothing listens there.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which asks the system for a free one. getsockname
    // then reads which port it was, and closing the socket leaves it without a listener.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(probe);
    std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x";

    struct Case {
        std::string address;
        size_t cap;
        HttpOutcome outcome;
        long status;
    };
    const Case cases[] = {
        {url("/fail"), kAnswerBodyCap, HttpOutcome::httpError, 500},
        {url("/big"), kBig - 1, HttpOutcome::tooLarge, 200},
        {url("/bigChunked"), kBig - 1, HttpOutcome::tooLarge, 200},
        {refused, kAnswerBodyCap, HttpOutcome::transportError, 0},
        {"http://[::1", kAnswerBodyCap, HttpOutcome::transportError, 0},
        {"file:///etc/passwd", kAnswerBodyCap, HttpOutcome::transportError, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        HttpResult r = fetch(c.address, {}, c.cap);
        EXPECT_EQ(r.outcome, c.outcome) << r.error;
        EXPECT_EQ(r.status, c.status);
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.error.empty());
    }
    // Exactly at the cap is still an answer.
    EXPECT_TRUE(fetch(url("/big"), {}, kBig).ok());
}

TEST_F(HttpTest, ResultsArriveInALaterTurnNeverInsideTheCall) {
    bool inCall = false;
    int delivered = 0;
    // The malformed address matters most here, since it could be rejected on the spot. Even that
    // result must wait for a later turn, or callers would be re-entered from their own get call.
    for (const std::string& address : {url("/echo"), std::string("http://[::1")}) {
        inCall = true;
        http->get(address, {}, [&](HttpResult) {
            EXPECT_FALSE(inCall);
            ++delivered;
        });
        inCall = false;
    }
    ASSERT_TRUE(dispatcher.runUntil([&] { return delivered == 2; }));
}

TEST_F(HttpTest, CancelAbortsAHangingRequestAndItsCallbackNeverRuns) {
    bool called = false;
    RequestId id = http->get(url("/hang"), {}, [&](HttpResult) { called = true; });
    {
        std::unique_lock lock(hangMutex);
        // Cancelling only after the server holds the request makes sure that a transfer under way
        // is aborted, not one still waiting to begin. The ten second limit turns a lost request
        // into a failure instead of an endless wait.
        ASSERT_TRUE(hangChanged.wait_for(lock, std::chrono::seconds(10), [this] { return hanging == 1; }));
    }
    http->cancel(id);
    // The server is still blocked at this point, so the loop can become idle only if the cancel
    // itself ended the client's work.
    EXPECT_TRUE(dispatcher.runUntilIdle());
    // A cancelled request stays silent even once the server does answer.
    {
        std::lock_guard lock(hangMutex);
        releaseHang = true;
    }
    hangChanged.notify_all();
    // A full round trip after the release gives a late answer the chance to show up before called
    // is checked.
    EXPECT_TRUE(fetch(url("/echo")).ok());
    EXPECT_FALSE(called);
    http->cancel(id); // a second cancel is harmless
}

TEST_F(HttpTest, DestroyingTheClientDropsPendingCallbacks) {
    bool called = false;
    http->get(url("/hang"), {}, [&](HttpResult) { called = true; });
    // No loop turn has run yet, so this quick answer may already be queued when the client goes
    // away, while /hang is still in transfer. Both states must end without a callback.
    http->get(url("/echo"), {}, [&](HttpResult) { called = true; });
    {
        std::unique_lock lock(hangMutex);
        ASSERT_TRUE(hangChanged.wait_for(lock, std::chrono::seconds(10), [this] { return hanging == 1; }));
    }
    http.reset();
    EXPECT_TRUE(dispatcher.runUntilIdle());
    EXPECT_FALSE(called);
}

} // namespace
