#include "http/Front.h"

#include <spdlog/spdlog.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace orvessa::http {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kListenId = 0;
constexpr std::uint64_t kWakeId = 1;
constexpr std::size_t kReadChunk = 64 * 1024;
// After a refusal the rest of what the client sends is read and dropped for a while, so the
// client can read the answer instead of a reset.
constexpr std::size_t kDrainBytes = 1024 * 1024;
constexpr std::chrono::milliseconds kDrainTime{2000};
constexpr std::size_t kMaxRequestLine = 8192;

struct Peer {
    std::string ip, localIp;
    int port = 0, localPort = 0;
};

// What a connection has yet to send: pieces of its own and references to shared bytes.
class Output {
public:
    bool pending() const { return next_ < pieces_.size(); }
    void append(std::string bytes) {
        if (bytes.empty()) return;
        if (pending() && !pieces_.back().shared && pieces_.back().from == 0)
            pieces_.back().own += bytes;
        else
            pieces_.push_back({std::move(bytes), nullptr, 0, 0});
        pieces_.back().to = pieces_.back().own.size();
    }
    void share(std::shared_ptr<const std::string> bytes, std::size_t from, std::size_t size) {
        if (size > 0) pieces_.push_back({{}, std::move(bytes), from, from + size});
    }
    // Keeps the room of the list of pieces for the next answer.
    void clear() {
        pieces_.clear();
        next_ = 0;
    }
    // Bytes handed to the socket since the last clear.
    std::size_t sent() const { return sent_; }
    void countFromZero() { sent_ = 0; }

    // Sends what the socket takes: > 0 bytes sent, 0 when it takes nothing now, -1 when the
    // connection failed.
    ssize_t sendTo(int fd) {
        ssize_t got = 0;
        if (pieces_.size() - next_ == 1) {
            const Piece& p = pieces_[next_];
            got = ::send(fd, p.data() + p.from, p.to - p.from, MSG_NOSIGNAL);
        } else {
            iovec parts[8];
            int n = 0;
            for (std::size_t i = next_; i < pieces_.size() && n < 8; ++i, ++n) {
                const Piece& p = pieces_[i];
                parts[n].iov_base = const_cast<char*>(p.data() + p.from);
                parts[n].iov_len = p.to - p.from;
            }
            msghdr msg{};
            msg.msg_iov = parts;
            msg.msg_iovlen = static_cast<std::size_t>(n);
            got = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
        }
        if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
        sent_ += static_cast<std::size_t>(got);
        for (std::size_t left = static_cast<std::size_t>(got); left > 0;) {
            Piece& p = pieces_[next_];
            std::size_t take = std::min(left, p.to - p.from);
            p.from += take;
            left -= take;
            if (p.from == p.to) {
                // Done with: let go of the bytes now, not when the whole answer is out.
                p.own = std::string();
                p.shared.reset();
                ++next_;
            }
        }
        if (!pending()) clear();
        return got;
    }

private:
    struct Piece {
        std::string own;
        std::shared_ptr<const std::string> shared;
        std::size_t from = 0, to = 0;
        const char* data() const { return shared ? shared->data() : own.data(); }
    };
    std::vector<Piece> pieces_;
    std::size_t next_ = 0;
    std::size_t sent_ = 0;
};

// A complete request in memory for the engine (its head, then its body); the answer collects in
// out (the connection's, so its room is reused), with the bytes of setSharedContent taken by
// reference.
class MemoryStream : public httplib::Stream {
public:
    MemoryStream(const std::string& head, const std::string& body, const Peer& peer, Output& out)
        : head_(head), body_(body), peer_(peer), out_(out) {}
    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        const std::string& from = pos_ < head_.size() ? head_ : body_;
        std::size_t at = pos_ < head_.size() ? pos_ : pos_ - head_.size();
        size_t n = std::min(size, from.size() - at);
        std::memcpy(ptr, from.data() + at, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        auto at = reinterpret_cast<std::uintptr_t>(ptr);
        for (const auto& bytes : lent_) {
            auto begin = reinterpret_cast<std::uintptr_t>(bytes->data());
            if (at >= begin && at + size <= begin + bytes->size()) {
                flushOwn();
                out_.share(bytes, at - begin, size);
                return static_cast<ssize_t>(size);
            }
        }
        own_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = peer_.ip;
        port = peer_.port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = peer_.localIp;
        port = peer_.localPort;
    }
    // Workers never touch the socket.
    socket_t socket() const override { return INVALID_SOCKET; }

    void lend(std::shared_ptr<const std::string> bytes) { lent_.push_back(std::move(bytes)); }
    // Once the engine is done: the whole answer is in out.
    void finish() {
        flushOwn();
        lent_.clear();
    }

private:
    void flushOwn() {
        out_.append(std::move(own_));
        own_.clear();
    }

    const std::string& head_;
    const std::string& body_;
    std::size_t pos_ = 0;
    const Peer& peer_;
    Output& out_;
    std::string own_;
    std::vector<std::shared_ptr<const std::string>> lent_;
};

// The stream of the request this thread runs, for setSharedContent.
thread_local MemoryStream* runningStream = nullptr;

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string refusal(int status, const char* reason, const char* cause) {
    std::string body = std::string("{\"message\":\"0\",\"cause\":\"") + cause + "\"}";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

void addressText(const sockaddr_storage& a, std::string& ip, int& port) {
    char buf[INET6_ADDRSTRLEN] = {0};
    if (a.ss_family == AF_INET) {
        auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
        ::inet_ntop(AF_INET, &v4->sin_addr, buf, sizeof buf);
        port = ntohs(v4->sin_port);
    } else if (a.ss_family == AF_INET6) {
        auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, buf, sizeof buf);
        port = ntohs(v6->sin6_port);
    }
    ip = buf;
}

} // namespace

std::string trimBlanks(const std::string& s) {
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

Engine::Engine() { svr_sock_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

Engine::~Engine() {
    socket_t fd = svr_sock_.exchange(INVALID_SOCKET);
    if (fd != INVALID_SOCKET) ::close(fd);
}

namespace {

// The request line and the kept header lines (CRLF after each) as the body allowance reads them.
RequestHead describeHead(const std::string& head) {
    RequestHead h;
    std::size_t eol = head.find("\r\n");
    std::string line = head.substr(0, eol);
    std::size_t sp1 = line.find(' ');
    std::size_t sp2 = sp1 == std::string::npos ? std::string::npos : line.find(' ', sp1 + 1);
    h.method = line.substr(0, sp1);
    if (sp1 != std::string::npos) h.target = line.substr(sp1 + 1, sp2 == std::string::npos ? sp2 : sp2 - sp1 - 1);
    for (std::size_t pos = eol; pos != std::string::npos && pos + 2 < head.size();) {
        std::size_t next = head.find("\r\n", pos + 2);
        std::string header = head.substr(pos + 2, next - pos - 2);
        pos = next;
        auto colon = header.find(':');
        if (colon == std::string::npos) continue;
        h.headers.emplace_back(lower(trimBlanks(header.substr(0, colon))), trimBlanks(header.substr(colon + 1)));
    }
    return h;
}

} // namespace

std::string RequestHead::header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (n == name) return v;
    return {};
}

void setSharedContent(httplib::Response& res, std::shared_ptr<const std::string> bytes, const std::string& type) {
    if (runningStream) runningStream->lend(bytes);
    std::size_t size = bytes->size();
    res.set_content_provider(
        size, type.c_str(),
        [bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(bytes->data() + offset, length);
        },
        [bytes](bool) {});
}

// One epoll set and the workers that wait on it. Connections are armed one-shot, so the worker an
// event wakes has the connection to itself until it arms it again; that worker reads, runs a
// complete request and writes the answer. The sweep of deadlines and the room-making at the
// connection limit take a connection only when no worker has it (try_lock), so a request in work
// is never cut off. Each set takes new connections from the shared listening socket.
struct Front::Loop {
    enum class State { idle, head, body, busy, writing, draining };
    enum class Chunk { size, data, dataEnd, trailer };

    struct Conn {
        std::mutex lock; // held by whoever works on the connection
        std::uint64_t id = 0;
        int fd = -1;
        Peer peer;
        State state = State::idle;
        std::string in;
        std::size_t scanned = 0, lines = 0; // of the head in `in`
        std::string head;                   // request line and kept headers, CRLF after each
        std::size_t contentLength = 0;
        bool chunked = false;
        // The largest body this request may have, and what it holds of the body budget.
        std::size_t bodyLimit = 0, reserved = 0;
        // When the body started arriving, or the answer started going out.
        Clock::time_point transferStart;
        Chunk chunk = Chunk::size;
        std::size_t chunkLeft = 0, trailerBytes = 0;
        std::string body;
        Output out;
        bool closeAfterWrite = false;
        std::size_t served = 0, drained = 0;
        Clock::time_point deadline, lastActive;
        // Closed; erased from the table by whoever closed it, once it lets go of it.
        bool dead = false;
    };
    using ConnPtr = std::shared_ptr<Conn>;

    Front& front;
    int epfd = -1;
    int wakeFd = -1;
    std::mutex connsMutex;
    std::unordered_map<std::uint64_t, ConnPtr> conns;
    std::atomic<std::uint64_t> nextId{2};
    std::mutex sweepMutex;
    Clock::time_point lastSweep = Clock::now();

    explicit Loop(Front& f) : front(f) { wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }
    ~Loop() {
        if (wakeFd >= 0) ::close(wakeFd);
        if (epfd >= 0) ::close(epfd);
    }
    // The wake descriptor is never read: once written it wakes every worker of the set, for good.
    void wake() {
        std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wakeFd, &one, sizeof one);
    }

    const FrontLimits& limits() const { return front.limits_; }

    ConnPtr find(std::uint64_t id) {
        std::lock_guard guard(connsMutex);
        auto it = conns.find(id);
        return it == conns.end() ? nullptr : it->second;
    }

    // Arms the connection for what it waits on next; call with the connection held.
    void arm(Conn& c) {
        if (c.dead) return;
        bool pending = c.out.pending();
        std::uint32_t events = EPOLLIN;
        if (c.state == State::writing || (pending && c.state != State::draining))
            events = EPOLLOUT;
        else if (pending)
            events = EPOLLIN | EPOLLOUT;
        epoll_event ev{};
        ev.events = events | EPOLLONESHOT;
        ev.data.u64 = c.id;
        ::epoll_ctl(epfd, EPOLL_CTL_MOD, c.fd, &ev);
    }

    void close(Conn& c) {
        if (c.dead) return;
        ::epoll_ctl(epfd, EPOLL_CTL_DEL, c.fd, nullptr);
        ::close(c.fd);
        c.dead = true;
        dropBody(c);
        c.out.clear();
    }

    // Lets go of the body read so far and of its share of the budget.
    void dropBody(Conn& c) {
        front.releaseBody(c.reserved);
        c.reserved = 0;
        c.body = std::string();
        if (c.in.capacity() > kReadChunk) c.in = std::string();
    }

    // Call without holding the connection.
    void bury(const Conn& c) {
        bool erased = false;
        {
            std::lock_guard guard(connsMutex);
            erased = conns.erase(c.id) > 0;
            if (erased) --front.connections_;
        }
        if (erased) front.leave(c.peer.ip);
    }

    // One connection per wake: the others stay pending and wake another set, so the sets share
    // the connections.
    void accept(Clock::time_point now) {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        int fd = ::accept4(front.listenFd_, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        auto c = std::make_shared<Conn>();
        addressText(addr, c->peer.ip, c->peer.port);
        if (!front.admit(c->peer.ip)) {
            // The socket is new and empty, so the answer fits and the client reads it before the close.
            static const std::string busy = refusal(503, "Service Unavailable", "连接过多，请稍后再试");
            [[maybe_unused]] auto n = ::send(fd, busy.data(), busy.size(), MSG_NOSIGNAL);
            ::close(fd);
            return;
        }
        // The slot is taken before room is made, so workers accepting at once never pass the limit.
        if (front.connections_.fetch_add(1) >= limits().maxConnections && !front.makeRoom()) {
            --front.connections_;
            ::close(fd);
            front.leave(c->peer.ip);
            return;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        c->id = nextId++;
        c->fd = fd;
        sockaddr_storage local{};
        socklen_t localLen = sizeof local;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen);
        addressText(local, c->peer.localIp, c->peer.localPort);
        c->deadline = now + limits().keepAliveTimeout;
        c->lastActive = now;
        {
            std::lock_guard guard(connsMutex);
            conns.emplace(c->id, c);
        }
        // Armed only once it is in the table, so the worker its first bytes wake finds it.
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLONESHOT;
        ev.data.u64 = c->id;
        ::epoll_ctl(epfd, EPOLL_CTL_ADD, fd, &ev);
    }

    // Rank of a connection as the one to close at the connection limit: the longest idle
    // keep-alive connection goes first, then a refused one being drained, then the slowest
    // unfinished request head, then the body that moved last the longest ago (a body that
    // trickles would otherwise hold its slot). Requests in work and answers going out are kept.
    static constexpr int kKept = 4;
    static int evictionRank(const Conn& c) {
        switch (c.state) {
            case State::idle:
                return 0;
            case State::draining:
                return 1;
            case State::head:
                return 2;
            case State::body:
                return 3;
            default:
                return kKept;
        }
    }

    // This set's best candidate, with its rank and last activity.
    ConnPtr candidate(int& rank, Clock::time_point& active) {
        ConnPtr best;
        std::lock_guard guard(connsMutex);
        for (auto& [id, c] : conns) {
            std::unique_lock held(c->lock, std::try_to_lock);
            if (!held || c->dead) continue;
            int r = evictionRank(*c);
            if (r < kKept && (r < rank || (r == rank && c->lastActive < active))) {
                best = c;
                rank = r;
                active = c->lastActive;
            }
        }
        return best;
    }

    bool evict(const ConnPtr& c) {
        {
            std::unique_lock held(c->lock, std::try_to_lock);
            if (!held || c->dead) return false;
            close(*c);
        }
        bury(*c);
        return true;
    }

    void refuse(Conn& c, int status, const char* reason, const char* cause, Clock::time_point now) {
        spdlog::info("{} refused before routing: {} {}", c.peer.ip, status, cause);
        dropBody(c);
        c.in.clear();
        c.out.clear();
        c.out.append(refusal(status, reason, cause));
        c.state = State::draining;
        c.drained = 0;
        c.deadline = now + kDrainTime;
        flush(c, now);
    }

    // Writes what is pending, as far as the socket takes it; false when the connection closed.
    bool flush(Conn& c, Clock::time_point now) {
        while (c.out.pending()) {
            ssize_t n = c.out.sendTo(c.fd);
            if (n > 0) {
                c.lastActive = now;
                if (c.state == State::writing) c.deadline = now + limits().writeTimeout;
                continue;
            }
            if (n == 0) return true;
            close(c);
            return false;
        }
        if (c.state == State::draining) {
            ::shutdown(c.fd, SHUT_WR);
            return true;
        }
        if (c.state == State::writing) {
            if (c.closeAfterWrite) {
                close(c);
                return false;
            }
            c.state = State::idle;
            c.deadline = now + limits().keepAliveTimeout;
        }
        // Otherwise an interim "100 Continue" went out; the body is still being read.
        return true;
    }

    // Runs the requests that are complete in `in` while their answers go out at once (a client
    // may send the next request before reading an answer).
    void progress(Conn& c, Clock::time_point now) {
        for (;;) {
            advance(c, now);
            if (c.dead || c.state != State::idle || c.in.empty()) return;
        }
    }

    void readable(Conn& c, Clock::time_point now) {
        char buf[kReadChunk];
        for (;;) {
            ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
            if (n > 0) {
                c.lastActive = now;
                if (c.state == State::draining) {
                    c.drained += static_cast<std::size_t>(n);
                    if (c.drained > kDrainBytes) return close(c);
                    continue;
                }
                c.in.append(buf, static_cast<std::size_t>(n));
                std::size_t servedBefore = c.served;
                progress(c, now);
                if (c.dead) return;
                // After an answer (or a refusal) the rest waits in the kernel; arming the
                // connection again wakes a worker at once if more has come.
                if (c.served != servedBefore) return;
                if (c.state != State::idle && c.state != State::head && c.state != State::body) return;
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            return close(c);
        }
    }

    // Moves the request in `in` on as far as it goes.
    void advance(Conn& c, Clock::time_point now) {
        if (c.state == State::idle) {
            // Empty lines before a request are allowed.
            std::size_t skip = 0;
            while (skip < c.in.size() && (c.in[skip] == '\r' || c.in[skip] == '\n')) ++skip;
            c.in.erase(0, skip);
            if (c.in.empty()) return;
            c.state = State::head;
            c.scanned = c.lines = 0;
            c.deadline = now + limits().headTimeout;
        }
        if (c.state == State::head) {
            std::size_t from = c.scanned >= 3 ? c.scanned - 3 : 0;
            std::size_t end = c.in.find("\r\n\r\n", from);
            std::size_t upto = end == std::string::npos ? c.in.size() : end + 2;
            c.lines +=
                static_cast<std::size_t>(std::count(c.in.begin() + static_cast<long>(c.scanned),
                                                    c.in.begin() + static_cast<long>(std::max(upto, c.scanned)), '\n'));
            c.scanned = std::max(c.scanned, upto);
            // The engine takes addresses of up to 8 KiB.
            std::size_t lineEnd = c.in.find('\n');
            if ((lineEnd == std::string::npos ? c.in.size() : lineEnd) > kMaxRequestLine)
                return refuse(c, 414, "URI Too Long", "请求地址过长", now);
            // The request line is one of the lines.
            if (c.lines > limits().maxHeaderLines + 1)
                return refuse(c, 431, "Request Header Fields Too Large", "请求头过多", now);
            if ((end == std::string::npos ? c.in.size() : end + 4) > limits().maxHeadBytes)
                return refuse(c, 431, "Request Header Fields Too Large", "请求头过大", now);
            if (end == std::string::npos) return;
            if (!parseHead(c, end, now) || c.dead) return;
            c.in.erase(0, end + 4);
            // The body's room at once, so it is not copied as it grows.
            if (c.contentLength > c.in.size()) c.in.reserve(c.contentLength);
            c.state = State::body;
            c.deadline = now + limits().bodyIdleTimeout;
            c.transferStart = now;
        }
        if (c.state == State::body) {
            if (!c.chunked) {
                if (c.in.size() < c.contentLength) {
                    c.deadline = now + limits().bodyIdleTimeout;
                    return;
                }
                if (c.in.size() == c.contentLength) {
                    c.body = std::move(c.in);
                    c.in = std::string();
                } else {
                    c.body = c.in.substr(0, c.contentLength);
                    c.in.erase(0, c.contentLength);
                    c.in.shrink_to_fit();
                }
            } else if (!dechunk(c, now)) {
                return;
            }
            run(c);
        }
    }

    // Reads the framing headers; false when the request was refused.
    bool parseHead(Conn& c, std::size_t end, Clock::time_point now) {
        std::size_t pos = c.in.find("\r\n");
        c.head = c.in.substr(0, pos + 2);
        std::optional<std::size_t> length;
        bool chunked = false, expectContinue = false, badFraming = false;
        while (pos < end) {
            std::size_t next = c.in.find("\r\n", pos + 2);
            std::string line = c.in.substr(pos + 2, next - pos - 2);
            pos = next;
            auto colon = line.find(':');
            std::string name = lower(trimBlanks(line.substr(0, colon)));
            std::string value = colon == std::string::npos ? "" : trimBlanks(line.substr(colon + 1));
            if (name == "content-length") {
                if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string::npos) {
                    badFraming = true;
                    continue;
                }
                std::size_t n = std::stoull(value);
                if (length && *length != n) badFraming = true;
                length = n;
            } else if (name == "transfer-encoding") {
                if (lower(value) != "chunked" || chunked) badFraming = true;
                chunked = true;
            } else if (name == "expect") {
                expectContinue = lower(value) == "100-continue";
            } else {
                c.head += line + "\r\n";
            }
        }
        // Both framings at once is how requests are smuggled past proxies.
        if (badFraming || (chunked && length)) {
            refuse(c, 400, "Bad Request", "请求无效", now);
            return false;
        }
        // Bodies beyond a few kilobytes only where the operation takes them (asked before a byte of
        // the body is read).
        std::size_t limit = limits().maxBodyBytes;
        if (chunked || length.value_or(0) > limits().smallBodyBytes) {
            limit = limits().smallBodyBytes;
            if (limits().bodyAllowance) {
                try {
                    limit = std::clamp(limits().bodyAllowance(describeHead(c.head)), limit, limits().maxBodyBytes);
                } catch (const std::exception& e) { spdlog::error("body allowance failed: {}", e.what()); }
            }
        }
        if (length && *length > limit) {
            refuse(c, 413, "Payload Too Large", "请求内容过大", now);
            return false;
        }
        if (length && *length > 0 && !front.reserveBody(*length)) {
            refuse(c, 503, "Service Unavailable", "服务器忙，请稍后再试", now);
            return false;
        }
        c.reserved = length.value_or(0);
        c.bodyLimit = limit;
        c.chunked = chunked;
        c.contentLength = length.value_or(0);
        c.chunk = Chunk::size;
        c.chunkLeft = c.trailerBytes = 0;
        c.body.clear();
        if (expectContinue && (chunked || c.contentLength > 0)) {
            c.out.append("HTTP/1.1 100 Continue\r\n\r\n");
            if (!flush(c, now)) return false;
        }
        return true;
    }

    // Decodes as much of a chunked body as has arrived; true when it is complete.
    bool dechunk(Conn& c, Clock::time_point now) {
        c.deadline = now + limits().bodyIdleTimeout;
        std::size_t pos = 0;
        bool complete = false, bad = false, tooBig = false, busy = false;
        while (!complete && !bad && !tooBig && !busy) {
            if (c.chunk == Chunk::data) {
                std::size_t n = std::min(c.chunkLeft, c.in.size() - pos);
                if (n == 0) break;
                c.body.append(c.in, pos, n);
                pos += n;
                c.chunkLeft -= n;
                if (c.chunkLeft == 0) c.chunk = Chunk::dataEnd;
                continue;
            }
            std::size_t eol = c.in.find("\r\n", pos);
            if (eol == std::string::npos) {
                // A size line is short; a trailer counts against the head's limit.
                if (c.in.size() - pos > 1024) bad = c.chunk != Chunk::trailer;
                if (c.chunk == Chunk::trailer && c.trailerBytes + c.in.size() - pos > limits().maxHeadBytes) bad = true;
                break;
            }
            std::string line = c.in.substr(pos, eol - pos);
            pos = eol + 2;
            if (c.chunk == Chunk::dataEnd) {
                if (!line.empty()) bad = true;
                c.chunk = Chunk::size;
            } else if (c.chunk == Chunk::trailer) {
                c.trailerBytes += line.size() + 2;
                if (c.trailerBytes > limits().maxHeadBytes) bad = true;
                complete = line.empty();
            } else {
                std::string hex = trimBlanks(line.substr(0, line.find(';')));
                if (hex.empty() || hex.size() > 15 ||
                    hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                    bad = true;
                    break;
                }
                std::size_t size = std::stoull(hex, nullptr, 16);
                if (size > c.bodyLimit - c.body.size()) {
                    tooBig = true;
                    break;
                }
                if (size > 0 && !front.reserveBody(size)) {
                    busy = true;
                    break;
                }
                c.reserved += size;
                c.chunkLeft = size;
                c.chunk = size == 0 ? Chunk::trailer : Chunk::data;
            }
        }
        c.in.erase(0, pos);
        if (tooBig) refuse(c, 413, "Payload Too Large", "请求内容过大", now);
        if (bad) refuse(c, 400, "Bad Request", "请求无效", now);
        if (busy) refuse(c, 503, "Service Unavailable", "服务器忙，请稍后再试", now);
        return complete && !bad && !tooBig && !busy;
    }

    // Runs a complete request on this worker and starts writing its answer.
    void run(Conn& c) {
        std::string head = std::move(c.head);
        if (!c.body.empty() || c.chunked || c.contentLength > 0)
            head += "Content-Length: " + std::to_string(c.body.size()) + "\r\n";
        head += "\r\n";
        std::string body = std::move(c.body);
        c.body = std::string();
        c.head.clear();
        c.state = State::busy;
        ++c.served;
        bool closeAfter = c.served >= limits().maxRequestsPerConnection || front.stopping_;
        c.out.clear();
        c.out.countFromZero();
        MemoryStream strm(head, body, c.peer, c.out);
        bool closed = false;
        bool ok = false;
        runningStream = &strm;
        try {
            ok = front.engine_.handle(strm, closeAfter, closed);
        } catch (const std::exception& e) { spdlog::error("request failed: {}", e.what()); }
        runningStream = nullptr;
        body = std::string();
        front.releaseBody(c.reserved);
        c.reserved = 0;
        auto now = Clock::now();
        strm.finish();
        c.transferStart = now;
        c.closeAfterWrite = closed || closeAfter || !ok || !c.out.pending();
        c.state = State::writing;
        c.deadline = now + limits().writeTimeout;
        c.lastActive = now;
        flush(c, now);
    }

    // One event of a connection, on the worker it woke.
    void event(std::uint64_t id, std::uint32_t got, Clock::time_point now) {
        ConnPtr c = find(id);
        if (!c) return;
        {
            std::lock_guard held(c->lock);
            if (c->dead) return;
            if (got & (EPOLLOUT | EPOLLERR | EPOLLHUP)) {
                bool wasWriting = c->state == State::writing;
                // An answer went out whole: a request that came meanwhile is already here.
                if (flush(*c, now) && wasWriting && c->state == State::idle && !c->in.empty()) progress(*c, now);
            }
            if (!c->dead && c->state != State::writing && (got & (EPOLLIN | EPOLLERR | EPOLLHUP))) readable(*c, now);
            arm(*c);
            if (!c->dead) return;
        }
        bury(*c);
    }

    // A body or an answer that is past its whole time or below the least rate.
    bool lagging(const Conn& c, Clock::time_point now) const {
        std::size_t moved = 0;
        std::chrono::milliseconds whole{};
        if (c.state == State::body) {
            moved = c.body.size() + c.in.size();
            whole = limits().bodyTimeout;
        } else if (c.state == State::writing) {
            // What the client took: the kernel may hold megabytes of what was handed to it.
            moved = c.out.sent();
            int queued = 0;
            if (::ioctl(c.fd, SIOCOUTQ, &queued) == 0 && queued > 0)
                moved -= std::min(moved, static_cast<std::size_t>(queued));
            whole = limits().answerTimeout;
        } else {
            return false;
        }
        auto elapsed = now - c.transferStart;
        if (elapsed >= whole) return true;
        auto counted = elapsed - limits().transferGrace;
        if (counted <= Clock::duration::zero()) return false;
        return static_cast<double>(moved) <
               std::chrono::duration<double>(counted).count() * static_cast<double>(limits().minTransferRate);
    }

    // Deadlines: late heads and bodies get a time-out answer, idle and stuck connections close.
    void sweep(Clock::time_point now) {
        std::vector<ConnPtr> late;
        {
            std::lock_guard guard(connsMutex);
            for (auto& [id, c] : conns) {
                std::unique_lock held(c->lock, std::try_to_lock);
                if (held && !c->dead && c->state != State::busy && (c->deadline <= now || lagging(*c, now)))
                    late.push_back(c);
            }
        }
        for (auto& c : late) {
            {
                std::unique_lock held(c->lock, std::try_to_lock);
                if (!held || c->dead || c->state == State::busy || (c->deadline > now && !lagging(*c, now))) continue;
                if (c->state == State::head || c->state == State::body) {
                    refuse(*c, 408, "Request Timeout", "请求超时", now);
                } else {
                    // An answer cut off: what the kernel still holds of it is dropped, not
                    // delivered at the slow reader's pace.
                    if (c->state == State::writing) {
                        linger drop{1, 0};
                        ::setsockopt(c->fd, SOL_SOCKET, SO_LINGER, &drop, sizeof drop);
                    }
                    close(*c);
                }
                arm(*c);
                if (!c->dead) continue;
            }
            bury(*c);
        }
    }

    bool open() {
        epfd = ::epoll_create1(EPOLL_CLOEXEC);
        if (epfd < 0 || wakeFd < 0) return false;
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLEXCLUSIVE;
        ev.data.u64 = kListenId;
        if (::epoll_ctl(epfd, EPOLL_CTL_ADD, front.listenFd_, &ev) != 0) return false;
        ev.events = EPOLLIN;
        ev.data.u64 = kWakeId;
        return ::epoll_ctl(epfd, EPOLL_CTL_ADD, wakeFd, &ev) == 0;
    }

    // A worker: one event at a time, so a worker busy with a request holds back no other event.
    void work() {
        epoll_event got{};
        while (!front.stopping_) {
            int n = ::epoll_wait(epfd, &got, 1, 100);
            auto now = Clock::now();
            if (n == 1 && got.data.u64 == kListenId)
                accept(now);
            else if (n == 1 && got.data.u64 != kWakeId)
                event(got.data.u64, got.events, now);
            std::unique_lock sweeping(sweepMutex, std::try_to_lock);
            if (sweeping && now - lastSweep >= std::chrono::milliseconds(50)) {
                lastSweep = now;
                sweep(now);
                front.giveBackAfterFloods();
            }
        }
    }

    // After the workers ended.
    void closeAll() {
        std::lock_guard guard(connsMutex);
        for (auto& [id, c] : conns) {
            if (!c->dead) ::close(c->fd);
            front.releaseBody(c->reserved);
            front.leave(c->peer.ip);
        }
        front.connections_ -= conns.size();
        conns.clear();
    }
};

Front::Front(Engine& engine, FrontLimits limits) : engine_(engine), limits_(std::move(limits)) {}

Front::~Front() {
    if (listenFd_ >= 0) ::close(listenFd_);
}

int Front::bind(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
    int bound = -1;
    for (addrinfo* a = found; a && bound < 0; a = a->ai_next) {
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 1024) != 0) {
            ::close(fd);
            continue;
        }
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        std::string ip;
        addressText(addr, ip, bound);
        listenFd_ = fd;
    }
    ::freeaddrinfo(found);
    return bound;
}

bool Front::admit(const std::string& ip) {
    const auto& unlimited = limits_.unlimitedAddresses;
    bool limited = std::find(unlimited.begin(), unlimited.end(), ip) == unlimited.end();
    std::lock_guard lock(addressesMutex_);
    std::size_t& n = perAddress_[ip];
    if (limited && n >= limits_.maxConnectionsPerAddress) {
        if (n == 0) perAddress_.erase(ip);
        return false;
    }
    ++n;
    return true;
}

void Front::leave(const std::string& ip) {
    std::lock_guard lock(addressesMutex_);
    auto it = perAddress_.find(ip);
    if (it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
}

bool Front::reserveBody(std::size_t bytes) {
    std::size_t held = bodyBytes_.load();
    do {
        if (bytes > limits_.maxBufferedBodyBytes - std::min(held, limits_.maxBufferedBodyBytes)) return false;
    } while (!bodyBytes_.compare_exchange_weak(held, held + bytes));
    return true;
}

void Front::releaseBody(std::size_t bytes) {
    if (bytes > 0) bodyBytes_ -= bytes;
}

// glibc keeps freed memory for reuse; after thousands of connections or many megabytes of
// bodies have come and gone, most of what they held would otherwise stay with the process.
void Front::giveBackAfterFloods() {
    std::unique_lock lock(trimMutex_, std::try_to_lock);
    if (!lock) return;
    std::size_t conns = connections_, bodies = bodyBytes_;
    connectionsHigh_ = std::max(connectionsHigh_, conns);
    bodyBytesHigh_ = std::max(bodyBytesHigh_, bodies);
    bool connectionsWent = connectionsHigh_ >= 512 && conns <= connectionsHigh_ / 4;
    bool bodiesWent = bodyBytesHigh_ >= (16u << 20) && bodies <= bodyBytesHigh_ / 4;
    if (!connectionsWent && !bodiesWent) return;
    connectionsHigh_ = conns;
    bodyBytesHigh_ = bodies;
    ::malloc_trim(0);
}

bool Front::makeRoom() {
    std::lock_guard lock(loopsMutex_);
    Loop* owner = nullptr;
    Loop::ConnPtr victim;
    int rank = Loop::kKept;
    Clock::time_point active = Clock::time_point::max();
    for (Loop* l : loops_)
        if (auto c = l->candidate(rank, active)) {
            victim = std::move(c);
            owner = l;
        }
    return owner && owner->evict(victim);
}

bool Front::serve() {
    if (listenFd_ < 0) return false;
    // Bodies and answers of many kilobytes are mapped for themselves and unmapped when freed;
    // glibc would otherwise raise this threshold as they are freed and keep their memory in its
    // heaps after a flood of them.
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Sets of about eight workers, at most one per core: the workers of one set contend for its
    // kernel lock on every wait (with 16 or more per set that lock took a tenth of the time),
    // and eight keep a set's connections served while some of its workers wait (on the
    // database, on a password hash's turn).
    int workers = std::max(1, limits_.workers);
    int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    int sets = std::clamp(workers / 8, 1, cores);
    std::vector<std::unique_ptr<Loop>> loops;
    for (int i = 0; i < sets; ++i) {
        loops.push_back(std::make_unique<Loop>(*this));
        if (!loops.back()->open()) return false;
    }
    {
        std::lock_guard lock(loopsMutex_);
        for (auto& l : loops) loops_.push_back(l.get());
    }
    std::vector<std::thread> threads;
    for (int i = 1; i < workers; ++i)
        threads.emplace_back([&, i] { loops[static_cast<std::size_t>(i % sets)]->work(); });
    running_ = true;
    if (stopping_) wakeAll();
    // Requests in work finish and their answers go out before the workers end.
    loops[0]->work();
    for (auto& t : threads) t.join();
    running_ = false;
    {
        std::lock_guard lock(loopsMutex_);
        loops_.clear();
    }
    for (auto& l : loops) l->closeAll();
    return true;
}

void Front::wakeAll() {
    std::lock_guard lock(loopsMutex_);
    for (Loop* l : loops_) l->wake();
}

void Front::stop() {
    stopping_ = true;
    wakeAll();
}

} // namespace orvessa::http
