#pragma once
// The server's front: connections are read without blocking, and a request runs only once it has
// arrived whole, under limits (head size, header lines, body size chunked or not and by
// operation, one budget for all bodies, connections per client address) and deadlines (head,
// body and answer pauses, whole times and least rates, keep-alive). So slow or idle clients hold
// a socket and a small buffer, never a thread, and greedy ones no more than their share. The
// workers wait on a few shared epoll sets (one set's lock is contended at high request rates):
// the worker that reads a request's last bytes runs it and writes its answer, so a request costs
// no hand-over between threads.
//
// Requests are cut out of the bytes by a RequestFramer; each runs as an httplib::Request handed to
// the service, and the front writes the httplib::Response the service filled in.

#include "http/RequestFramer.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvessa::http {

struct FrontLimits {
    std::size_t maxHeadBytes = 16 * 1024;
    std::size_t maxHeaderLines = 100;
    // The largest body of any request; bodies above smallBodyBytes (and chunked ones) are read
    // only up to what bodyAllowance gives their head, so a client cannot have the server buffer
    // megabytes for an operation that takes a few bytes.
    std::size_t maxBodyBytes = 3 * 1024 * 1024;
    std::size_t smallBodyBytes = 16 * 1024;
    std::function<std::size_t(const RequestHead&)> bodyAllowance;
    // All request bodies being read at once hold at most this much; a body that would pass it
    // is refused (503) before it is read.
    std::size_t maxBufferedBodyBytes = 64 * 1024 * 1024;
    // From the first byte of a request to the end of its head.
    std::chrono::milliseconds headTimeout{10000};
    // Longest pause while a body arrives, and the longest a whole body may take.
    std::chrono::milliseconds bodyIdleTimeout{10000};
    std::chrono::milliseconds bodyTimeout{60000};
    // How long an idle connection is kept for the next request.
    std::chrono::milliseconds keepAliveTimeout{10000};
    // Longest pause while an answer is taken by the client, and the longest a whole answer may take.
    std::chrono::milliseconds writeTimeout{10000};
    std::chrono::milliseconds answerTimeout{60000};
    // A body or an answer must move at least this many bytes a second on average, counted from
    // transferGrace after it began: a byte now and then must not keep a connection busy.
    std::size_t minTransferRate = 1024;
    std::chrono::milliseconds transferGrace{10000};
    // Open connections; at the limit the longest idle keep-alive connection is closed first,
    // then a refused one being drained, then the slowest head, then the most stalled body.
    std::size_t maxConnections = 4096;
    // Open connections from one peer address; the addresses of trusted proxies are not limited
    // (they carry many clients).
    std::size_t maxConnectionsPerAddress = 256;
    std::vector<std::string> unlimitedAddresses;
    std::size_t maxRequestsPerConnection = 1000;
    // Threads that read connections and run their requests.
    int workers = 64;
};

// A header line's text without the blanks around it (HTTP's optional whitespace).
std::string trimBlanks(const std::string& s);

// Answers one request: fills in the answer (status, headers, body); an unset status is 200.
using Service = std::function<void(httplib::Request&, httplib::Response&)>;

// Hands bytes that many answers may send at once (a picture file) to the answer being made,
// as its body with the given type, so that under the front each connection that sends them
// holds a reference instead of a copy (elsewhere they are copied into the body).
void setSharedContent(httplib::Response& res, std::shared_ptr<const std::string> bytes, const std::string& type);

class Front {
public:
    Front(Service service, FrontLimits limits);
    ~Front();
    Front(const Front&) = delete;
    Front& operator=(const Front&) = delete;

    // Binds host:port (0 picks a free port); returns the bound port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); false when it could not start.
    bool serve();
    void stop();
    bool running() const { return running_; }

    // Open connections, for tests and the log.
    std::size_t connections() const { return connections_; }
    // Bytes held for request bodies being read.
    std::size_t bufferedBodyBytes() const { return bodyBytes_; }

private:
    void wakeAll();
    // Counts a new connection from ip; false when that address has its share.
    bool admit(const std::string& ip);
    void leave(const std::string& ip);
    // Takes bytes from the budget of buffered bodies; false when they do not fit.
    bool reserveBody(std::size_t bytes);
    void releaseBody(std::size_t bytes);
    // Hands freed memory back to the system once a flood has gone.
    void giveBackAfterFloods();

    struct Loop;
    Service service_;
    FrontLimits limits_;
    FramerRules rules_;
    int listenFd_ = -1;
    // The one at the connection limit closes to let a new connection in; false when none can go.
    bool makeRoom();

    std::mutex loopsMutex_;
    std::vector<Loop*> loops_; // while serving
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> connections_{0};
    std::atomic<std::size_t> bodyBytes_{0};
    std::mutex addressesMutex_;
    std::unordered_map<std::string, std::size_t> perAddress_;
    std::mutex trimMutex_;
    std::size_t connectionsHigh_ = 0, bodyBytesHigh_ = 0;
};

} // namespace orvessa::http
