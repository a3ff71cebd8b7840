#pragma once
// The server's front: connections are read without blocking, and a request runs only once it has
// arrived whole, under limits (head size, header lines, body size, chunked or not) and deadlines
// (head, body progress, keep-alive). So slow or idle clients hold a socket and a small buffer,
// never a thread. The workers wait on a few shared epoll sets (one set's lock is contended at high
// request rates): the worker that reads a request's last bytes runs it and writes its answer, so
// a request costs no hand-over between threads.
//
// cpp-httplib (0.11) reads requests on its worker threads, one blocked worker per connection,
// with no limit on header lines or chunked bodies; it still parses and routes the requests the
// front hands over (Engine below), so handlers are unchanged.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvessa::http {

struct FrontLimits {
    std::size_t maxHeadBytes = 16 * 1024;
    std::size_t maxHeaderLines = 100;
    std::size_t maxBodyBytes = 3 * 1024 * 1024;
    // From the first byte of a request to the end of its head.
    std::chrono::milliseconds headTimeout{10000};
    // Longest pause while a body arrives.
    std::chrono::milliseconds bodyIdleTimeout{10000};
    // How long an idle connection is kept for the next request.
    std::chrono::milliseconds keepAliveTimeout{10000};
    // Longest pause while an answer is taken by the client.
    std::chrono::milliseconds writeTimeout{10000};
    // Open connections; at the limit the longest idle keep-alive connection is closed first.
    std::size_t maxConnections = 4096;
    std::size_t maxRequestsPerConnection = 1000;
    // Threads that read connections and run their requests.
    int workers = 64;
};

// cpp-httplib's request processing, fed from memory.
// A header line's text without the blanks around it (HTTP's optional whitespace).
std::string trimBlanks(const std::string& s);

class Engine : public httplib::Server {
public:
    // Runs one complete request read from strm and writes the answer to it. closeAfter asks for
    // "Connection: close"; closed tells whether the connection ends after this answer.
    bool handle(httplib::Stream& strm, bool closeAfter, bool& closed) {
        return process_request(strm, closeAfter, closed, nullptr);
    }
};

class Front {
public:
    Front(Engine& engine, FrontLimits limits);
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

private:
    void wakeAll();

    struct Loop;
    Engine& engine_;
    FrontLimits limits_;
    int listenFd_ = -1;
    // The one at the connection limit closes to let a new connection in; false when none can go.
    bool makeRoom();

    std::mutex loopsMutex_;
    std::vector<Loop*> loops_; // while serving
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> connections_{0};
};

} // namespace orvessa::http
