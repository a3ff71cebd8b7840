// One client, or a few, against the connection slots: connections per address are capped,
// bodies that trickle are cut, and at the connection limit stalled bodies make room.

#include "FlowServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvessa::testing {
namespace {

// A POST head announcing a body, and the body's first byte, then nothing.
const std::string kStalledBody =
    "POST /massagist/feedbackInfo_add HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\nf";

// Whether the server has answered (or closed) the connection, without waiting.
bool answered(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

TEST(ConnectionSlots, StalledBodiesLeaveRoomForOthers) {
    moreFiles();
    struct Case {
        const char* what;
        int addresses;    // 127.0.0.2 and on
        int perAddress;   // stalled bodies from each
        std::size_t held; // connections the server keeps of them
    } cases[] = {
        // One address alone cannot take more than its share of the 64 slots.
        {"one address", 1, 100, 16},
        // Many addresses fill every slot; a newcomer evicts the body that moved last the longest ago.
        {"eight addresses", 8, 10, 64},
    };
    for (const auto& c : cases) {
        FlowServer s([](http::Settings& st) {
            st.maxConnections = 64;
            st.maxConnectionsPerAddress = 16;
        });
        std::vector<int> fds;
        for (int a = 0; a < c.addresses; ++a) {
            std::string from = "127.0.0." + std::to_string(2 + a);
            for (int i = 0; i < c.perAddress; ++i) {
                int fd = connectTo(s.port(), from.c_str());
                ASSERT_GE(fd, 0) << c.what;
                sendAll(fd, kStalledBody);
                fds.push_back(fd);
            }
        }
        // Every connection is either held or turned away.
        std::size_t total = fds.size();
        auto settled = [&] {
            std::size_t away = 0;
            for (int fd : fds) away += answered(fd) ? 1 : 0;
            return s.connections() + away == total && s.connections() == c.held;
        };
        EXPECT_TRUE(waitFor(settled)) << c.what << ": " << s.connections() << " held";
        auto normal = s.get("city_findAll");
        EXPECT_EQ(normal.body["message"], "1") << c.what << ": a normal request from another address was refused";
        for (int fd : fds) ::close(fd);
    }
}

TEST(ConnectionSlots, ConnectionsOverTheAddressesShareAreTurnedAwayWithAReason) {
    FlowServer s([](http::Settings& st) { st.maxConnectionsPerAddress = 4; });
    std::vector<int> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(connectTo(s.port(), "127.0.0.2"));
        sendAll(held.back(), kStalledBody);
    }
    ASSERT_TRUE(waitFor([&] { return s.connections() == 4; }));
    int fifth = connectTo(s.port(), "127.0.0.2");
    std::string answer = readToEnd(fifth);
    ::close(fifth);
    EXPECT_NE(answer.find(" 503 "), std::string::npos) << answer;
    EXPECT_NE(answer.find("连接过多"), std::string::npos) << answer;
    // Another address is not counted with it, and a closed connection gives its share back.
    EXPECT_EQ(s.get("city_findAll").body["message"], "1");
    ::close(held.back());
    held.pop_back();
    ASSERT_TRUE(waitFor([&] { return s.connections() == 3; }));
    int again = connectTo(s.port(), "127.0.0.2");
    sendAll(again, "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_NE(readToEnd(again).find(" 200 "), std::string::npos);
    ::close(again);
    for (int fd : held) ::close(fd);
}

// A proxy carries many clients: its connections are not capped.
TEST(ConnectionSlots, ATrustedProxyHasNoShare) {
    FlowServer s([](http::Settings& st) {
        st.maxConnectionsPerAddress = 4;
        st.trustedProxies = {"127.0.0.2"};
    });
    std::vector<int> fds;
    for (int i = 0; i < 10; ++i) {
        fds.push_back(connectTo(s.port(), "127.0.0.2"));
        sendAll(fds.back(), kStalledBody);
    }
    EXPECT_TRUE(waitFor([&] { return s.connections() == 10; })) << s.connections();
    for (int fd : fds) EXPECT_FALSE(answered(fd));
    for (int fd : fds) ::close(fd);
}

// A body must keep a least rate after a short grace and end within its time, however often its
// bytes come.
TEST(ConnectionSlots, BodiesThatTrickleAreCutOff) {
    FlowServer s([](http::Settings& st) {
        st.transferGrace = std::chrono::milliseconds(300);
        st.minTransferRate = 1000;
        st.bodyTimeout = std::chrono::milliseconds(1500);
    });
    struct Case {
        const char* what;
        std::size_t piece; // sent every 50 ms
    } cases[] = {
        {"a byte at a time, far below the least rate", 1},
        {"above the least rate, but longer than a body may take", 200},
    };
    for (const auto& c : cases) {
        const std::size_t length = 16000;
        int fd = connectTo(s.port());
        sendAll(fd, "POST /massagist/feedbackInfo_add HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                        std::to_string(length) + "\r\n\r\n");
        auto start = std::chrono::steady_clock::now();
        std::size_t sent = 0;
        // The whole body would take 80 s or 4 s; either is cut long before it ends.
        while (sent < length && !answered(fd) && std::chrono::steady_clock::now() - start < std::chrono::seconds(8)) {
            std::size_t n = std::min(c.piece, length - sent);
            if (!sendAll(fd, std::string(n, 'f'))) break;
            sent += n;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::string answer = readToEnd(fd);
        ::close(fd);
        EXPECT_LT(sent, length) << c.what;
        EXPECT_NE(answer.find(" 408 "), std::string::npos) << c.what << ": " << answer;
    }
}

} // namespace
} // namespace orvessa::testing
