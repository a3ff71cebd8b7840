// What a hostile client may try against the server: floods of body and header bytes, slow and
// idle connections, password and coupon guessing, forged log lines, the demo payment pages.

#include "FlowServer.h"
#include "http/Context.h"

#include "util/LogSink.h"
#include "util/Secrets.h"

#include <spdlog/spdlog.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace orvessa::testing {
namespace {

TEST(HostileClients, FloodsOfBodyOrHeaderBytesAreCutOffWhileReading) {
    FlowServer s;
    const std::size_t flood = 96u << 20;
    const std::string mib(1 << 20, 'x');
    char hexSize[32];
    // A chunk starts with its size in hex, here "100000" for 1048576 bytes, and ends with \r\n
    // after the data.
    std::snprintf(hexSize, sizeof hexSize, "%zx\r\n", mib.size());
    std::string chunk = hexSize + mib + "\r\n";
    std::string lines;
    // 40000 lines of 8 bytes make 320000 bytes for each send.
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
        // The peak is reset for each case, otherwise the growth of the first flood would hide that
        // of the second. The flood's own strings exist before the baseline is taken and so do not
        // count as growth.
        if (!resetPeak()) GTEST_SKIP() << "/proc/self/clear_refs cannot reset the peak memory here";
        long before = peakKib();
        int fd = connectTo(s.port());
        ASSERT_GE(fd, 0);
        std::size_t sent = 0;
        // A failed send means that the server has closed the connection, which ends the flood.
        // Only pieces sent whole are added to sent.
        bool open = sendAll(fd, c.head);
        while (open && sent < flood) {
            open = sendAll(fd, c.repeated);
            if (open) sent += c.repeated.size();
        }
        // The answer is read only while sending still works.
        std::string answer = open ? readToEnd(fd) : "";
        ::close(fd);
        long grown = peakKib() - before;
        // The server stopped taking bytes long before the flood ended, and held little of it.
        EXPECT_LT(sent, flood) << c.what;
        // 48 MiB is half the flood, so a server that kept the whole of it in memory would fail
        // here.
        EXPECT_LT(grown, 48 * 1024) << c.what << ": peak memory grew by " << grown << " KiB";
        // An empty answer is accepted: when a connection is closed with bytes still unread, the
        // reset can discard the status before the client reads it. If an answer arrived, its first
        // line must carry the right status.
        if (!answer.empty()) { EXPECT_NE(answer.substr(0, answer.find("\r\n")).find(c.status), std::string::npos); }
        std::printf("%s: refused after %zu MiB sent; peak memory grew by %ld KiB\n", c.what, sent >> 20, grown);
    }
    // Refused requests get their status when the client reads before sending on.
    int fd = connectTo(s.port());
    std::string head = "GET /massagist/city_findAll HTTP/1.1\r\nHost: x\r\n";
    // This head is small and ends properly, so the client can send it whole and then read, unlike
    // in the floods above.
    for (int i = 0; i < 101; ++i) head += "X-A: b\r\n";
    sendAll(fd, head + "\r\n");
    EXPECT_NE(readToEnd(fd).find(" 431 "), std::string::npos);
    ::close(fd);
    // The server still answers others after the refusals.
    EXPECT_EQ(s.get("city_findAll").body["message"], "1");
}

TEST(HostileClients, SlowAndIdleConnectionsLeaveTheFewWorkersFree) {
    // The test holds 300 client sockets, and the server's ends of them are open in the same
    // process, so about 600 descriptors are needed at once.
    moreFiles();
    // With two workers, two slow connections would be enough to block everyone if a connection
    // held a worker while waiting.
    FlowServer s([](http::Settings& st) { st.threads = 2; });
    std::vector<int> slow, idle;
    // Heads that never end, a header line at a time (from two addresses other than the normal
    // request's, each within its share of the connections).
    for (int i = 0; i < 200; ++i) {
        int fd = connectTo(s.port(), "127.0.0.2");
        ASSERT_GE(fd, 0);
        // No blank line follows, so the head stays unfinished.
        sendAll(fd, "GET /massagist/city_findAll HTTP/1.1\r\nHost: x\r\nX-Slow: 1\r\n");
        slow.push_back(fd);
    }
    // Keep-alive connections that asked once and stay open.
    for (int i = 0; i < 100; ++i) {
        int fd = connectTo(s.port(), "127.0.0.3");
        ASSERT_GE(fd, 0);
        sendAll(fd, "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
        char buf[512];
        // Waiting for the answer makes sure that this connection has been served and is now idle,
        // not still queued.
        ASSERT_GT(::recv(fd, buf, sizeof buf, 0), 0);
        idle.push_back(fd);
    }
    // The slow heads move on by one line and still do not end, so they are active while the normal
    // request is made.
    for (int fd : slow) sendAll(fd, "X-Slow: 2\r\n");
    auto a = s.get("city_findAll");
    EXPECT_EQ(a.body["message"], "1") << "a normal request waited behind 300 slow or idle connections";
    // None of the 300 was dropped to let the normal request through. The count may be higher,
    // since that request's own connection can still be open.
    EXPECT_GE(s.connections(), 300u);
    for (int fd : slow) ::close(fd);
    for (int fd : idle) ::close(fd);
}

TEST(HostileClients, AHeadNotFinishedInTimeGetsATimeOut) {
    // A short limit keeps the test quick; the client then sends no blank line and simply waits.
    FlowServer s([](http::Settings& st) { st.headTimeout = std::chrono::milliseconds(300); });
    int fd = connectTo(s.port());
    sendAll(fd, "GET /massagist/city_findAll HTTP/1.1\r\nHost: x\r\n");
    // Returns once the server has given up on the head and closed the connection.
    std::string answer = readToEnd(fd);
    ::close(fd);
    EXPECT_NE(answer.find(" 408 "), std::string::npos) << answer;
}

TEST(HostileClients, TheKeepAliveHeaderTellsWhatTheFrontHoldsTo) {
    FlowServer s;
    // The default limits supply the expected max value, so the test follows them if they change.
    http::FrontLimits limits;
    httplib::Client client("127.0.0.1", s.port());
    client.set_keep_alive(true);
    auto a = client.Get("/healthz");
    ASSERT_TRUE(a);
    // The setting is divided by 1000 because the header counts in seconds: 5000 would be announced
    // as timeout=5.
    EXPECT_EQ(a->get_header_value("Keep-Alive"),
              "timeout=" + std::to_string(s.settings().keepAliveTimeout.count() / 1000) +
                  ", max=" + std::to_string(limits.maxRequestsPerConnection));
}

TEST(HostileClients, AtTheConnectionLimitIdleKeepAliveGoesFirst) {
    // The loop below takes all 20 places, so the request after it is the 21st connection and needs
    // room made for it.
    FlowServer s([](http::Settings& st) { st.maxConnections = 20; });
    std::vector<int> idle;
    for (int i = 0; i < 20; ++i) {
        int fd = connectTo(s.port());
        sendAll(fd, "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
        char buf[512];
        // Reading the answer before opening the next connection makes each one idle in turn, so
        // the front of the list is the one idle for longest.
        ASSERT_GT(::recv(fd, buf, sizeof buf, 0), 0);
        idle.push_back(fd);
    }
    EXPECT_EQ(s.get("city_findAll").body["message"], "1");
    // The oldest idle connection was closed to make room.
    char buf[16];
    // recv returns 0 when the other side has closed in good order and nothing is left to read.
    EXPECT_EQ(::recv(idle.front(), buf, sizeof buf, 0), 0);
    for (int fd : idle) ::close(fd);
}

TEST(HostileClients, WrongPasswordsLockTheNumberAndTheAddressForAWhile) {
    // The limit per number is the lower one, so five failures for one number lock that number
    // while the address stays under its eight.
    FlowServer s([](http::Settings& st) {
        st.loginFailuresPerNumber = 5;
        st.loginFailuresPerAddress = 8;
    });
    auto login = [&](const std::string& phone, const std::string& pw) {
        return s.get("customer_login.action", {{"phoneNum", phone}, {"password", pw}}).body;
    };
    const std::string locked = "密码错误次数过多，请15分钟后再试";
    for (int i = 0; i < 5; ++i) EXPECT_EQ(login(Fixture::alicePhone, "wrong")["cause"], "手机号或密码错误") << i;
    // Now even the right password is refused, with the reason.
    EXPECT_EQ(login(Fixture::alicePhone, Fixture::password)["cause"], locked);
    // Another number from the same address still logs in, so what was locked above is the number
    // and not the address.
    EXPECT_EQ(login(Fixture::bobPhone, Fixture::password)["message"], "1");
    // The clock is set by hand, so the lock's time passes without waiting.
    s.setNow(at("2015-03-08 09:15:01"));
    EXPECT_EQ(login(Fixture::alicePhone, Fixture::password)["message"], "1");
    // Guessing across numbers from one address locks the address.
    for (int i = 0; i < 8; ++i) login("1370000000" + std::to_string(i), "wrong");
    EXPECT_EQ(login(Fixture::bobPhone, Fixture::password)["cause"], locked);
}

// Calls clientAddress directly with built requests, so peers and headers can be tried that a
// loopback connection could not produce.
TEST(ClientAddress, TheProxysForwardedForOnlyWhenThePeerIsATrustedProxy) {
    struct Case {
        const char* peer;
        std::vector<std::string> forwardedFor; // header lines, in order
        const char* expected;
    };
    const std::vector<std::string> proxies = {"127.0.0.1", "10.0.0.2"};
    const std::vector<Case> cases = {
        {"203.0.113.9", {}, "203.0.113.9"},
        // A client that is no proxy cannot name another address.
        {"203.0.113.9", {"198.51.100.1"}, "203.0.113.9"},
        {"127.0.0.1", {}, "127.0.0.1"},
        {"127.0.0.1", {"198.51.100.1"}, "198.51.100.1"},
        // What the client wrote itself comes before what the proxy appended.
        {"127.0.0.1", {"6.6.6.6, 198.51.100.1"}, "198.51.100.1"},
        {"127.0.0.1", {"6.6.6.6", "198.51.100.1"}, "198.51.100.1"},
        // One hop only: a client on the proxy's own address could otherwise name any address.
        {"127.0.0.1", {"198.51.100.1, 127.0.0.1"}, "127.0.0.1"},
        {"127.0.0.1", {"198.51.100.1, 10.0.0.2"}, "10.0.0.2"},
        {"127.0.0.1", {" 2001:db8::7 "}, "2001:db8::7"},
        // An unusable last entry: the proxy itself is all that is known.
        {"127.0.0.1", {"198.51.100.1, garbage"}, "127.0.0.1"},
        {"127.0.0.1", {""}, "127.0.0.1"},
        {"10.0.0.2", {"198.51.100.1"}, "198.51.100.1"},
    };
    for (const auto& c : cases) {
        httplib::Request req;
        req.remote_addr = c.peer;
        for (const auto& line : c.forwardedFor) req.headers.emplace("X-Forwarded-For", line);
        std::string shown = c.peer;
        for (const auto& line : c.forwardedFor) shown += " | " + line;
        EXPECT_EQ(http::clientAddress(req, proxies), c.expected) << shown;
    }
}

TEST(ClientAddress, BehindATrustedProxyEachClientHasItsOwnLoginLimit) {
    for (bool trusted : {true, false}) {
        FlowServer s([&](http::Settings& st) {
            st.loginFailuresPerAddress = 4;
            if (trusted) st.trustedProxies = {"127.0.0.1"};
        });
        auto login = [&](const std::string& phone, const std::string& pw, const std::string& client) {
            return s
                .getPath(operationPath("customer_login.action", {{"phoneNum", phone}, {"password", pw}}), "",
                         {{"X-Forwarded-For", client}})
                .body;
        };
        for (int i = 0; i < 4; ++i) login("1370000000" + std::to_string(i), "wrong", "198.51.100.1");
        EXPECT_EQ(login(Fixture::bobPhone, Fixture::password, "198.51.100.1")["cause"],
                  "密码错误次数过多，请15分钟后再试");
        // Another client through the same proxy; without trust the proxy's one address is locked.
        EXPECT_EQ(login(Fixture::bobPhone, Fixture::password, "198.51.100.2")["message"], trusted ? "1" : "0")
            << trusted;
    }
}

TEST(HostileClients, WrongCouponCodesAreLimitedPerCustomer) {
    FlowServer s([](http::Settings& st) { st.couponFailuresPerHour = 10; });
    auto alice = s.login(Fixture::alicePhone);
    auto add = [&](const std::string& code) {
        return s.get("customer_addCoupons", {{"id", str(s.fx().alice)}, {"couponsCode", code}}, alice).body;
    };
    // Ten unknown codes, 100000 to 100009, use up the limit, and each still gets the ordinary
    // reason.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(add(std::to_string(100000 + i))["cause"], "优惠码不存在");
    // This code exists, as the answer after the hour shows, but while the limit holds the reply
    // does not give that away.
    EXPECT_EQ(add("518518")["cause"], "优惠码错误次数过多，请一小时后再试");
    s.setNow(at("2015-03-08 10:00:01"));
    // A different reason from both above: the code is looked up again once the hour is over.
    EXPECT_EQ(add("518518")["cause"], "您已领取过该优惠券");
}

TEST(HostileClients, LoggedTextsCannotStartALine) {
    std::ostringstream captured;
    // The default logger is shared by the whole process, so it is kept here and put back before
    // the checks.
    auto previous = spdlog::default_logger();
    auto logger = std::make_shared<spdlog::logger>("test", std::make_shared<util::EscapingSink>(captured));
    // Only the message is written, without time or level, so a logged line starts with the
    // request's own text.
    logger->set_pattern("%v");
    spdlog::set_default_logger(logger);
    {
        // The server lives in this inner scope and is gone before the logger is changed back and
        // the captured text is read.
        FlowServer s;
        spdlog::set_level(spdlog::level::info);
        // %0A is a line feed once decoded, so unescaped it would start a log line that looks like
        // an entry of its own. The next request does the same with a carriage return and an escape
        // character.
        s.getPath("/massagist/city_findAll%0A2015-03-08%20ERROR%20forged");
        s.getPath("/massagist/x%0D%1B[31m");
    }
    spdlog::set_default_logger(previous);
    spdlog::set_level(spdlog::level::warn);
    std::string log = captured.str();
    // The text must come right after a line break. If it is missing altogether, the left side is
    // npos and the right side npos - 1, so the check fails then too.
    EXPECT_EQ(log.find("\nGET /massagist/x"), log.find("GET /massagist/x") - 1) << log;
    EXPECT_EQ(log.find("\n2015-03-08 ERROR forged"), std::string::npos) << log;
    // In the log the break appears as a backslash and an n, so the forged part stays on the line
    // of its request.
    EXPECT_NE(log.find("city_findAll\\n2015-03-08 ERROR forged"), std::string::npos) << log;
    EXPECT_NE(log.find("x\\r\\x1b[31m"), std::string::npos) << log;
    // A backslash in the input is doubled, so a typed "\n" cannot be mistaken for an escaped
    // break. The bytes C2 85 are the UTF-8 form of U+0085, a control character outside ASCII.
    EXPECT_EQ(util::escapeControls("a\tb\\c\xC2\x85"), "a\\tb\\\\c\\u0085");
}

TEST(DemoPayments, OffUnlessTurnedOn) {
    FlowServer s([](http::Settings& st) { st.simulatedPayments = false; });
    // The queries pay an order, pay in money and confirm with a token. None carries a session, so
    // the 503 does not depend on being logged in.
    for (std::string query :
         {"orderform_alipay?id=" + str(s.fx().bobOrder), std::string("orderform_alipay?cId=1&money=1000"),
          std::string("orderform_alipayConfirm?token=0123456789abcdef0123456789abcdef")}) {
        auto page = s.getPath("/massagist/" + query);
        EXPECT_EQ(page.status, 503) << query;
        EXPECT_NE(page.raw.find("在线支付尚未配置"), std::string::npos) << query;
    }
}

TEST(DemoPayments, APageShowsLittleLastsAWhileAndIsTheOrdersOnlyOpenOne) {
    FlowServer s;
    // Counts the open payments of the whole database, not of one customer or order.
    auto rows = [&] {
        return s.store().db.read([](store::Connection& c) {
            auto st = c.prepare("SELECT count(*) FROM payment WHERE state = 'pending'");
            st.step();
            return st.integer(0);
        });
    };
    // A known order number makes the masking checkable: 20150308000004 may appear on the page only
    // as 2015****0004.
    s.store().db.write([&](store::Connection& c) {
        c.prepare("UPDATE orderform SET order_num = '20150308000004' WHERE id = ?").with(s.fx().bobOrder).run();
    });
    auto bob = s.login(Fixture::bobPhone);
    auto open = [&] { return s.getPath("/massagist/orderform_alipay?id=" + str(s.fx().bobOrder), bob); };
    auto page = open();
    EXPECT_NE(page.raw.find("2015****0004"), std::string::npos) << page.raw;
    EXPECT_EQ(page.raw.find("20150308000004"), std::string::npos);
    EXPECT_EQ(page.raw.find("中式推拿"), std::string::npos);
    for (int i = 0; i < 20; ++i) open();
    for (int i = 0; i < 20; ++i) s.getPath("/massagist/orderform_alipay?cId=" + str(s.fx().bob) + "&money=10", bob);
    // The order's page was opened 21 times and the money page 20 times, yet one open payment
    // remains for each of the two.
    EXPECT_EQ(rows(), 2);
    // The last page opened works; it ends after its time.
    auto last = open().raw;
    std::smatch m;
    // The match refers into last, so that string must stay alive while m is used. The link in the
    // page is relative, so the path is put in front of it below.
    ASSERT_TRUE(std::regex_search(last, m, std::regex("id=\"confirm\" href=\"([^\"]+)\"")));
    s.setNow(at("2015-03-08 09:30:01"));
    auto late = s.getPath("/massagist/" + m[1].str());
    EXPECT_EQ(late.status, 409);
    EXPECT_NE(late.raw.find("已过期"), std::string::npos);
    // The late confirmation changed nothing: the order is still in the state it has while unpaid.
    EXPECT_EQ(s.orderState(s.fx().bobOrder, s.login(Fixture::bobPhone)), "-3");
}

TEST(BookingHorizon, StartsBeyondItAreRefused) {
    FlowServer s;
    auto alice = s.login(Fixture::alicePhone);
    // Everything but the time stays the same and valid, so a refusal can only come from the time.
    auto save = [&](const char* time) {
        return s
            .get("orderform_saveOrderform",
                 {{"time", time},
                  {"tId", str(s.fx().near)},
                  {"addressId", str(s.fx().aliceHome)},
                  {"projectId", str(s.fx().massage60)},
                  {"cId", str(s.fx().alice)},
                  {"ccId", ""},
                  {"mony", "198"},
                  {"isWeixin", "0"}},
                 alice)
            .body;
    };
    // Today is the 8th: the 11th is the fourth day, its night runs to 02:00 on the 12th.
    EXPECT_EQ(save("9999-03-08 16:00:00")["cause"], "预约时间超出可预约范围，请重新选择");
    // Eight hours after the last bookable night ends, this start is just outside the range, while
    // the year 9999 above is far outside it.
    EXPECT_EQ(save("2015-03-12 10:00:00")["cause"], "预约时间超出可预约范围，请重新选择");
    // An otherwise equal booking inside the range is saved, which shows that the other fields did
    // not cause the refusals.
    EXPECT_EQ(save("2015-03-11 16:00:00")["message"], "1");
}

TEST(Sessions, TheCookieStaysOnThisSite) {
    FlowServer s;
    auto a = s.get("customer_login.action", {{"phoneNum", Fixture::alicePhone}, {"password", Fixture::password}});
    // With Strict a browser leaves the cookie out of requests that start from another site.
    EXPECT_NE(a.setCookie.find("SameSite=Strict"), std::string::npos) << a.setCookie;
}

} // namespace
} // namespace orvessa::testing

namespace orvessa::testing {
namespace {

// The database on a small tmpfs that is then filled up.
TEST(FullDisk, WritesAreRefusedReadsGoOnAndWritingRecovers) {
    namespace fs = std::filesystem;
    // The process id keeps test runs on the same machine from sharing a mount point.
    fs::path mount = fs::temp_directory_path() / ("orvessa-full-disk-" + std::to_string(::getpid()));
    fs::create_directories(mount);
    std::string cmd = "mount -t tmpfs -o size=4m tmpfs '" + mount.string() + "' 2>/dev/null";
    // The user is checked first, so without root the mount command is not even run.
    if (::geteuid() != 0 || std::system(cmd.c_str()) != 0) {
        fs::remove(mount);
        GTEST_SKIP() << "mounting a small tmpfs needs root (as on CI); the full-disk case was not run";
    }
    const char* oldTmp = std::getenv("TMPDIR");
    // The text is copied because setenv may invalidate the pointer that getenv returned.
    // Afterwards oldTmp only tells whether the variable was set at all.
    std::string savedTmp = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", mount.c_str(), 1);
    {
        // The server is built while TMPDIR points to the small mount, which is how its database
        // lands there. The variable is put back right after, before anything else can use it.
        FlowServer s;
        if (oldTmp)
            ::setenv("TMPDIR", savedTmp.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        auto alice = s.login(Fixture::alicePhone);
        auto feedback = [&] {
            return s.get("feedbackInfo_add", {{"cId", str(s.fx().alice)}, {"feedbackInfo", std::string(400, 'f')}},
                         alice);
        };
        ASSERT_EQ(feedback().body["message"], "1");
        // Fill what is left.
        fs::path filler = mount / "filler";
        {
            std::ofstream out(filler, std::ios::binary);
            std::string block(64 * 1024, 'z');
            // Writes blocks of 64 KiB until one fails, which sets the stream's error state and
            // ends the loop.
            while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {}
        }
        bool refused = false;
        // The first writes may still fit into room the database already has, so the test goes on
        // until one is refused, for at most 3000 tries.
        for (int i = 0; i < 3000 && !refused; ++i) {
            auto a = feedback();
            // A full disk is reported in the body as message "0", and the HTTP status stays 200.
            ASSERT_EQ(a.status, 200);
            refused = a.body["message"] == "0";
        }
        EXPECT_TRUE(refused) << "a write on a full disk was acknowledged";
        EXPECT_EQ(s.get("city_findAll").body["message"], "1");
        EXPECT_EQ(s.get("address_showAddresses", {{"cId", str(s.fx().alice)}}, alice).body["message"], "1");
        fs::remove(filler);
        // Once the filler is gone the same server writes again, without a restart.
        EXPECT_EQ(feedback().body["message"], "1");
    }
    // The server's scope has ended by now; its open files would otherwise keep the mount busy. The
    // directory can be removed only after the unmount.
    std::system(("umount '" + mount.string() + "'").c_str());
    fs::remove(mount);
}

} // namespace
} // namespace orvessa::testing

namespace orvessa::testing {
namespace {

// Parallel logins wait for a hash slot instead of each taking the cost's memory at once.
TEST(PasswordHashes, RunAtMostTheLimitAtOnce) {
    if (!resetPeak()) GTEST_SKIP() << "/proc/self/clear_refs cannot reset the peak memory here";
    constexpr std::size_t kMemory = 32u << 20;
    // The limit holds for the whole process, so it is set again after the joins for the tests that
    // follow.
    util::limitConcurrentHashes(2);
    long before = peakKib();
    std::vector<std::thread> logins;
    for (int i = 0; i < 8; ++i)
        logins.emplace_back([] { util::hashPassword("guess", util::PasswordCost{1, kMemory}); });
    for (auto& t : logins) t.join();
    long grown = peakKib() - before;
    util::limitConcurrentHashes(4);
    // Two at a time take about 64 MiB; eight at once would take 256 MiB.
    EXPECT_LT(grown, static_cast<long>(4 * kMemory / 1024)) << "peak memory grew by " << grown << " KiB";
    // Growth beyond a single hash's 32 MiB shows that the memory was really taken and that hashes
    // overlapped; without this the upper bound could pass with nothing measured.
    EXPECT_GT(grown, static_cast<long>(kMemory / 1024));
    std::printf("8 parallel hashes of 32 MiB, 2 at a time: peak memory grew by %ld KiB\n", grown);
}

} // namespace
} // namespace orvessa::testing
