// What a hostile client may try against the front with raw connections: floods of body and
// header bytes, slow and idle connections, heads that never end, keep-alive at the connection limit.

#include "FlowServer.h"
#include "http/Context.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace orvessa::testing {
namespace {

TEST(HostileClients, FloodsOfBodyOrHeaderBytesAreCutOffWhileReading) {
    FlowServer s;
    const std::size_t flood = 96u << 20;
    const std::string mib(1 << 20, 'x');
    char hexSize[32];
    std::snprintf(hexSize, sizeof hexSize, "%zx\r\n", mib.size());
    std::string chunk = hexSize + mib + "\r\n";
    std::string lines;
    for (int i = 0; i < 40000; ++i) lines += "X-A: b\r\n";
    struct Case {
        const char* what;
        std::string head;
        std::string repeated;
        const char* status;
    } cases[] = {
        {"a chunked body",
         "POST /massagist/customer_uploadImg?id=1 HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", chunk,
         " 413 "},
        {"header lines without end", "GET /massagist/city_findAll HTTP/1.1\r\nHost: x\r\n", lines, " 431 "},
    };
    for (const auto& c : cases) {
        if (!resetPeak()) GTEST_SKIP() << "/proc/self/clear_refs cannot reset the peak memory here";
        long before = peakKib();
        int fd = connectTo(s.port());
        ASSERT_GE(fd, 0);
        std::size_t sent = 0;
        bool open = sendAll(fd, c.head);
        while (open && sent < flood) {
            open = sendAll(fd, c.repeated);
            if (open) sent += c.repeated.size();
        }
        std::string answer = open ? readToEnd(fd) : "";
        ::close(fd);
        long grown = peakKib() - before;
        // The server stopped taking bytes long before the flood ended, and held little of it.
        EXPECT_LT(sent, flood) << c.what;
        EXPECT_LT(grown, 48 * 1024) << c.what << ": peak memory grew by " << grown << " KiB";
        if (!answer.empty()) { EXPECT_NE(answer.substr(0, answer.find("\r\n")).find(c.status), std::string::npos); }
        std::printf("%s: refused after %zu MiB sent; peak memory grew by %ld KiB\n", c.what, sent >> 20, grown);
    }
    // Refused requests get their status when the client reads before sending on.
    int fd = connectTo(s.port());
    std::string head = "GET /massagist/city_findAll HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 101; ++i) head += "X-A: b\r\n";
    sendAll(fd, head + "\r\n");
    EXPECT_NE(readToEnd(fd).find(" 431 "), std::string::npos);
    ::close(fd);
    EXPECT_EQ(s.get("city_findAll").body["message"], "1");
}

TEST(HostileClients, SlowAndIdleConnectionsLeaveTheFewWorkersFree) {
    moreFiles();
    FlowServer s([](http::Settings& st) { st.threads = 2; });
    std::vector<int> slow, idle;
    // Heads that never end, a header line at a time (from two addresses other than the normal
    // request's, each within its share of the connections).
    for (int i = 0; i < 200; ++i) {
        int fd = connectTo(s.port(), "127.0.0.2");
        ASSERT_GE(fd, 0);
        sendAll(fd, "GET /massagist/city_findAll HTTP/1.1\r\nHost: x\r\nX-Slow: 1\r\n");
        slow.push_back(fd);
    }
    // Keep-alive connections that asked once and stay open.
    for (int i = 0; i < 100; ++i) {
        int fd = connectTo(s.port(), "127.0.0.3");
        ASSERT_GE(fd, 0);
        sendAll(fd, "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
        char buf[512];
        ASSERT_GT(::recv(fd, buf, sizeof buf, 0), 0);
        idle.push_back(fd);
    }
    for (int fd : slow) sendAll(fd, "X-Slow: 2\r\n");
    auto a = s.get("city_findAll");
    EXPECT_EQ(a.body["message"], "1") << "a normal request waited behind 300 slow or idle connections";
    EXPECT_GE(s.connections(), 300u);
    for (int fd : slow) ::close(fd);
    for (int fd : idle) ::close(fd);
}

TEST(HostileClients, AHeadNotFinishedInTimeGetsATimeOut) {
    FlowServer s([](http::Settings& st) { st.headTimeout = std::chrono::milliseconds(300); });
    int fd = connectTo(s.port());
    sendAll(fd, "GET /massagist/city_findAll HTTP/1.1\r\nHost: x\r\n");
    std::string answer = readToEnd(fd);
    ::close(fd);
    EXPECT_NE(answer.find(" 408 "), std::string::npos) << answer;
}

TEST(HostileClients, TheKeepAliveHeaderTellsWhatTheFrontHoldsTo) {
    FlowServer s([](http::Settings& st) { st.keepAliveTimeout = std::chrono::seconds(7); });
    // One request more than the header allows, all in one write: the front answers as many as it
    // said and then closes the connection, the last answer saying so.
    const std::size_t max = 1000;
    std::string requests;
    for (std::size_t i = 0; i <= max; ++i) requests += "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";
    int fd = connectTo(s.port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(sendAll(fd, requests));
    std::string answers = readToEnd(fd);
    ::close(fd);
    std::size_t answered = 0;
    for (auto at = answers.find("HTTP/1.1 200 OK"); at != std::string::npos;
         at = answers.find("HTTP/1.1 200 OK", at + 1))
        ++answered;
    EXPECT_EQ(answered, max);
    auto firstEnd = answers.find("\r\n\r\n");
    ASSERT_NE(firstEnd, std::string::npos) << answers.substr(0, 200);
    EXPECT_NE(answers.substr(0, firstEnd + 2).find("\r\nKeep-Alive: timeout=7, max=1000\r\n"), std::string::npos)
        << answers.substr(0, firstEnd + 2);
    auto lastHead = answers.rfind("HTTP/1.1 200 OK");
    ASSERT_NE(lastHead, std::string::npos);
    auto last = answers.substr(lastHead);
    EXPECT_NE(last.find("\r\nConnection: close\r\n"), std::string::npos) << last;
    EXPECT_EQ(last.find("Keep-Alive:"), std::string::npos) << last;
}

TEST(HostileClients, AtTheConnectionLimitIdleKeepAliveGoesFirst) {
    FlowServer s([](http::Settings& st) { st.maxConnections = 20; });
    std::vector<int> idle;
    for (int i = 0; i < 20; ++i) {
        int fd = connectTo(s.port());
        sendAll(fd, "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
        char buf[512];
        ASSERT_GT(::recv(fd, buf, sizeof buf, 0), 0);
        idle.push_back(fd);
    }
    EXPECT_EQ(s.get("city_findAll").body["message"], "1");
    // The oldest idle connection was closed to make room.
    char buf[16];
    EXPECT_EQ(::recv(idle.front(), buf, sizeof buf, 0), 0);
    for (int fd : idle) ::close(fd);
}

} // namespace
} // namespace orvessa::testing
