// Clients that take an answer slowly: a whole answer has its time and a least rate, and a picture
// that many of them read at once is held once, not once per connection.

#include "FlowServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

namespace orvessa::testing {
namespace {

TEST(SlowReaders, AreCutAtTheLeastRateAndShareOnePicture) {
    if (!resetPeak()) GTEST_SKIP() << "/proc/self/clear_refs cannot reset the peak memory here";
    // Larger than the kernel takes into a socket's send buffer (4 MiB at most), so part of each
    // answer waits in the server.
    constexpr std::size_t kPicture = 6u << 20;
    constexpr int kReaders = 40;
    FlowServer s([](http::Settings& st) {
        st.transferGrace = std::chrono::milliseconds(200);
        st.minTransferRate = 256 * 1024;
    });
    {
        std::ofstream out(s.dir() / "media" / "images" / "big.jpg", std::ios::binary);
        out << std::string(kPicture, 'p');
    }
    resetPeak();
    long before = peakKib();
    std::vector<int> fds;
    for (int i = 0; i < kReaders; ++i) {
        // A window of a few kilobytes keeps most of the answer on the server's side.
        int fd = connectTo(s.port(), nullptr, 4096);
        ASSERT_GE(fd, 0);
        sendAll(fd, "GET /massagist/images/big.jpg HTTP/1.1\r\nHost: x\r\n\r\n");
        fds.push_back(fd);
    }
    // 512 bytes every 20 ms each: 25 KiB/s, so the whole picture would take four minutes.
    std::vector<std::size_t> got(fds.size(), 0);
    std::vector<bool> open(fds.size(), true);
    auto start = std::chrono::steady_clock::now();
    int left = kReaders;
    while (left > 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(15)) {
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (!open[i]) continue;
            char buf[512];
            ssize_t n = ::recv(fds[i], buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) got[i] += static_cast<std::size_t>(n);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                open[i] = false;
                --left;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    long grown = peakKib() - before;
    EXPECT_EQ(left, 0) << "slow readers still served after 15 s";
    for (std::size_t i = 0; i < fds.size(); ++i) EXPECT_LT(got[i], kPicture) << i;
    EXPECT_TRUE(waitFor([&] { return s.connections() == 0; })) << s.connections();
    // One copy per reader would be 240 MiB.
    EXPECT_LT(grown, 24 * 1024) << "peak memory grew by " << grown << " KiB";
    std::printf("%d slow readers of a 6 MiB picture: cut after %.1f s, peak memory grew by %ld KiB\n", kReaders,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), grown);
    for (int fd : fds) ::close(fd);
    // A reader at a normal pace gets the whole picture.
    auto whole = s.getPath("/massagist/images/big.jpg");
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.raw.size(), kPicture);
}

} // namespace
} // namespace orvessa::testing
