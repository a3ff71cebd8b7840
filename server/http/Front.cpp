#include "http/Front.h"

#include <spdlog/spdlog.h>

#include <arpa/inet.h>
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
#include <cctype>
#include <cstring>
#include <mutex>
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
// A request line, query and all, of at most 8 KiB (longer gets a 414).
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

// Bytes that setSharedContent lent to the answer this thread is making.
struct SharedBody {
    std::shared_ptr<const std::string> bytes;
};
thread_local SharedBody* runningShared = nullptr;

const char* statusText(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 307:
            return "Temporary Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
        case 415:
            return "Unsupported Media Type";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return status < 400 ? "OK" : status < 500 ? "Bad Request" : "Internal Server Error";
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path's %XX escapes decoded ('+' stays: only queries mean a space by it).
std::string decodePath(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        int hi = -1, lo = -1;
        if (s[i] == '%' && i + 2 < s.size() && (hi = hexValue(s[i + 1])) >= 0 && (lo = hexValue(s[i + 2])) >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool startsWithText(const std::string& s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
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

void setSharedContent(httplib::Response& res, std::shared_ptr<const std::string> bytes, const std::string& type) {
    if (runningShared) {
        res.body.clear();
        runningShared->bytes = std::move(bytes);
        res.set_header("Content-Type", type);
    } else {
        res.set_content(*bytes, type.c_str());
    }
}

// One epoll set and the workers that wait on it. Connections are armed one-shot, so the worker an
// event wakes has the connection to itself until it arms it again; that worker reads, runs a
// complete request and writes the answer. The sweep of deadlines and the room-making at the
// connection limit take a connection only when no worker has it (try_lock), so a request in work
// is never cut off. Each set takes new connections from the shared listening socket.
struct Front::Loop {
    enum class State { idle, head, body, busy, writing, draining };

    struct Conn {
        explicit Conn(const FramerRules& rules) : framer(rules) {}
        std::mutex lock; // held by whoever works on the connection
        std::uint64_t id = 0;
        int fd = -1;
        Peer peer;
        State state = State::idle;
        RequestFramer framer;
        // What the request in work holds of the body budget.
        std::size_t reserved = 0;
        // When the body started arriving, or the answer started going out.
        Clock::time_point transferStart;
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
        front.releaseBody(c.reserved + c.framer.takeReserved());
        c.reserved = 0;
        c.framer.reset();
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
        auto c = std::make_shared<Conn>(front.rules_);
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
        while (!c.dead && c.state == State::idle && c.framer.hasInput()) advance(c, {}, now);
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
                std::size_t servedBefore = c.served;
                advance(c, std::string_view(buf, static_cast<std::size_t>(n)), now);
                if (!c.dead && c.state == State::idle) progress(c, now);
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

    // Frames what has arrived as far as it goes, and runs a request that is complete.
    void advance(Conn& c, std::string_view bytes, Clock::time_point now) {
        for (;;) {
            auto step = c.framer.feed(bytes);
            bytes = {};
            switch (step) {
                case RequestFramer::Step::more:
                    if (c.state == State::idle && c.framer.started()) {
                        c.state = State::head;
                        c.deadline = now + limits().headTimeout;
                    } else if (c.state == State::body) {
                        c.deadline = now + limits().bodyIdleTimeout;
                    }
                    return;
                case RequestFramer::Step::head:
                    c.state = State::body;
                    c.deadline = now + limits().bodyIdleTimeout;
                    c.transferStart = now;
                    if (c.framer.expectsContinue()) {
                        c.out.append("HTTP/1.1 100 Continue\r\n\r\n");
                        if (!flush(c, now)) return;
                    }
                    continue;
                case RequestFramer::Step::request:
                    return run(c);
                case RequestFramer::Step::refused: {
                    const Refusal& r = c.framer.refusal();
                    return refuse(c, r.status, r.reason, r.cause, now);
                }
            }
        }
    }

    // The request as the service takes it.
    static httplib::Request toRequest(FramedRequest&& f, const Peer& peer) {
        httplib::Request req;
        req.method = std::move(f.head.method);
        req.version = f.head.version == 10 ? "HTTP/1.0" : "HTTP/1.1";
        req.target = std::move(f.head.target);
        auto query = req.target.find('?');
        req.path = decodePath(std::string_view(req.target).substr(0, query));
        if (query != std::string::npos) httplib::detail::parse_query_text(req.target.substr(query + 1), req.params);
        for (auto& [name, value] : f.head.headers) req.headers.emplace(std::move(name), std::move(value));
        req.body = std::move(f.body);
        if (startsWithText(req.get_header_value("Content-Type"), "application/x-www-form-urlencoded"))
            httplib::detail::parse_query_text(req.body, req.params);
        req.remote_addr = peer.ip;
        req.remote_port = peer.port;
        req.local_addr = peer.localIp;
        req.local_port = peer.localPort;
        return req;
    }

    // The answer's head and body into the connection's output; the shared bytes by reference.
    void writeAnswer(Conn& c, const httplib::Request& req, httplib::Response& res, SharedBody& shared,
                     bool close) const {
        if (res.status == -1) res.status = 200;
        std::string head = "HTTP/1.1 " + std::to_string(res.status) + " " + statusText(res.status) + "\r\n";
        std::size_t length = shared.bytes ? shared.bytes->size() : res.body.size();
        if (length > 0 && !res.has_header("Content-Type")) res.set_header("Content-Type", "text/plain");
        for (const auto& [name, value] : res.headers) {
            if (name == "Content-Length" || name == "Connection" || name == "Keep-Alive") continue;
            head += name + ": " + value + "\r\n";
        }
        // Neither an interim nor an empty answer has a body to tell.
        bool bodiless = res.status < 200 || res.status == 204 || res.status == 304;
        if (!bodiless) head += "Content-Length: " + std::to_string(length) + "\r\n";
        if (close) {
            head += "Connection: close\r\n";
        } else {
            if (req.version == "HTTP/1.0") head += "Connection: keep-alive\r\n";
            head +=
                "Keep-Alive: timeout=" +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limits().keepAliveTimeout).count()) +
                ", max=" + std::to_string(limits().maxRequestsPerConnection) + "\r\n";
        }
        head += "\r\n";
        bool withBody = !bodiless && req.method != "HEAD";
        if (withBody && !shared.bytes) head += res.body;
        c.out.append(std::move(head));
        if (withBody && shared.bytes) c.out.share(shared.bytes, 0, length);
    }

    // Runs a complete request on this worker and starts writing its answer.
    void run(Conn& c) {
        c.reserved = c.framer.takeReserved();
        FramedRequest framed = c.framer.take();
        c.state = State::busy;
        ++c.served;
        bool close = !framed.keepAlive || c.served >= limits().maxRequestsPerConnection || front.stopping_;
        c.out.clear();
        c.out.countFromZero();
        httplib::Request req = toRequest(std::move(framed), c.peer);
        httplib::Response res;
        SharedBody shared;
        runningShared = &shared;
        bool ok = true;
        try {
            front.service_(req, res);
        } catch (const std::exception& e) {
            spdlog::error("request failed: {}", e.what());
            ok = false;
        }
        runningShared = nullptr;
        req.body = std::string();
        front.releaseBody(c.reserved);
        c.reserved = 0;
        auto now = Clock::now();
        if (ok) {
            writeAnswer(c, req, res, shared, close);
        } else {
            static const std::string failed = refusal(503, "Service Unavailable", "服务器忙，请稍后再试");
            c.out.append(failed);
            close = true;
        }
        c.transferStart = now;
        c.closeAfterWrite = close || !c.out.pending();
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
                if (flush(*c, now) && wasWriting && c->state == State::idle) progress(*c, now);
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
            moved = c.framer.bodyBytes();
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
            front.releaseBody(c->reserved + c->framer.takeReserved());
            front.leave(c->peer.ip);
        }
        front.connections_ -= conns.size();
        conns.clear();
    }
};

Front::Front(Service service, FrontLimits limits) : service_(std::move(service)), limits_(std::move(limits)) {
    rules_.maxHeadBytes = limits_.maxHeadBytes;
    rules_.maxHeaderLines = limits_.maxHeaderLines;
    rules_.maxRequestLine = kMaxRequestLine;
    rules_.maxBodyBytes = limits_.maxBodyBytes;
    rules_.smallBodyBytes = limits_.smallBodyBytes;
    rules_.bodyAllowance = [this](const RequestHead& head) {
        try {
            return limits_.bodyAllowance ? limits_.bodyAllowance(head) : limits_.smallBodyBytes;
        } catch (const std::exception& e) {
            spdlog::error("body allowance failed: {}", e.what());
            return limits_.smallBodyBytes;
        }
    };
    rules_.reserve = [this](std::size_t bytes) { return reserveBody(bytes); };
}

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
