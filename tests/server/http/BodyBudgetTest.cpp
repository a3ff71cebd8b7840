// Request bodies against the server's memory: a body above a few kilobytes only for the head
// photo upload, and only under its customer's session, both known from the head before the body
// is read; and all bodies being read at once within one budget.

#include "FlowServer.h"

#include <sys/socket.h>
#include <unistd.h>

namespace orvessa::testing {
namespace {

std::string statusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

// The first line the server sends.
std::string firstLine(int fd) {
    std::string line;
    char ch = 0;
    while (::recv(fd, &ch, 1, 0) == 1 && ch != '\n') line += ch;
    return line;
}

TEST(BodyBudget, LargeBodiesOnlyForTheUploadUnderItsSession) {
    // A head the server wrongly takes waits for its body and times out quickly instead of with
    // the 413 expected.
    FlowServer s([](http::Settings& st) { st.pauseTimeout = std::chrono::milliseconds(500); });
    auto alice = s.login(Fixture::alicePhone);
    std::string aliceId = str(s.fx().alice), bobId = str(s.fx().bob);
    struct Case {
        const char* what;
        std::string target;
        std::string cookie;
        std::size_t length;
        bool chunked;
        const char* status;
        const char* cause;
    } cases[] = {
        {"another operation", "/massagist/feedbackInfo_add", alice, 100000, false, " 413 ", "请求内容过大"},
        {"another operation, chunked", "/massagist/feedbackInfo_add", alice, 100000, true, " 413 ", "请求内容过大"},
        {"the upload without a session", "/massagist/customer_uploadImg?id=" + aliceId, "", 100000, false, " 413 ",
         "请求内容过大"},
        {"the upload for another customer", "/massagist/customer_uploadImg?id=" + bobId, alice, 100000, false, " 413 ",
         "请求内容过大"},
        {"the upload with a forged session", "/massagist/customer_uploadImg?id=" + aliceId,
         "orvessa_session=0123456789abcdef0123456789abcdef", 100000, false, " 413 ", "请求内容过大"},
        // Accepted: the upload's own checks answer.
        {"the upload under its session", "/massagist/customer_uploadImg?id=" + aliceId, alice, 100000, false, " 200 ",
         "图片格式不正确，请上传JPEG图片"},
        {"the upload under its session, chunked", "/massagist/customer_uploadImg?id=" + aliceId, alice, 100000, true,
         " 200 ", "图片格式不正确，请上传JPEG图片"},
        // A small body goes to the operation, which checks the session itself.
        {"a small upload without a session", "/massagist/customer_uploadImg?id=" + aliceId, "", 1000, false, " 200 ",
         "请先登录"},
    };
    for (const auto& c : cases) {
        int fd = connectTo(s.port());
        std::string head = "POST " + c.target + " HTTP/1.1\r\nHost: x\r\n" +
                           (c.cookie.empty() ? "" : "Cookie: " + c.cookie + "\r\n") +
                           (c.chunked ? std::string("Transfer-Encoding: chunked\r\n")
                                      : "Content-Length: " + std::to_string(c.length) + "\r\n") +
                           "Connection: close\r\n\r\n";
        bool refusedAtHead = std::string(c.status) == " 413 " && !c.chunked;
        std::string body(c.length, 'x');
        if (c.chunked) {
            char size[16];
            std::snprintf(size, sizeof size, "%zx\r\n", body.size());
            body = size + body + "\r\n0\r\n\r\n";
        }
        // A refusal at the head comes without a byte of the body sent.
        sendAll(fd, refusedAtHead ? head : head + body);
        std::string answer = readToEnd(fd);
        ::close(fd);
        EXPECT_NE(statusLine(answer).find(c.status), std::string::npos) << c.what << ": " << statusLine(answer);
        EXPECT_NE(answer.find(c.cause), std::string::npos) << c.what << ": " << answer.substr(0, 400);
    }
}

// Near-full bodies that stall: only what fits the budget is read, the rest is refused at its head.
TEST(BodyBudget, NearFullBodiesStayWithinTheBudget) {
    if (!resetPeak()) GTEST_SKIP() << "/proc/self/clear_refs cannot reset the peak memory here";
    constexpr std::size_t kBudget = 8u << 20, kBody = 2u << 20;
    constexpr int kClients = 40;
    FlowServer s([](http::Settings& st) { st.maxBufferedBodyBytes = kBudget; });
    auto alice = s.login(Fixture::alicePhone);
    // Each asks before it sends its body, so it knows whether the server takes it.
    std::string head = "POST /massagist/customer_uploadImg?id=" + str(s.fx().alice) +
                       " HTTP/1.1\r\nHost: x\r\nCookie: " + alice + "\r\nContent-Length: " + std::to_string(kBody) +
                       "\r\nExpect: 100-continue\r\n\r\n";
    const std::string almost(kBody - 1, 'x');
    resetPeak();
    long before = peakKib();
    std::vector<int> fds;
    int busy = 0;
    for (int i = 0; i < kClients; ++i) {
        int fd = connectTo(s.port());
        ASSERT_GE(fd, 0);
        sendAll(fd, head);
        std::string first = firstLine(fd);
        if (first.find(" 100 ") != std::string::npos)
            sendAll(fd, almost);
        else
            busy += first.find(" 503 ") != std::string::npos ? 1 : 0;
        fds.push_back(fd);
    }
    EXPECT_LE(s.bufferedBodyBytes(), kBudget);
    long grown = peakKib() - before;
    EXPECT_EQ(busy, kClients - static_cast<int>(kBudget / kBody));
    // Forty bodies read whole would take 80 MiB.
    EXPECT_LT(grown, 24 * 1024) << "peak memory grew by " << grown << " KiB";
    std::printf("%d stalled bodies of 2 MiB, budget 8 MiB: %d refused, peak memory grew by %ld KiB\n", kClients, busy,
                grown);
    for (int fd : fds) ::close(fd);
    EXPECT_TRUE(waitFor([&] { return s.bufferedBodyBytes() == 0; }));
}

} // namespace
} // namespace orvessa::testing
