#include "http/RequestFramer.h"

#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>

#include <algorithm>
#include <limits>
#include <optional>

namespace orvessa::http {

namespace beasthttp = boost::beast::http;
using boost::beast::error_code;

namespace {

const Refusal kBad{400, "Bad Request", "请求无效"};
const Refusal kTooLarge{413, "Payload Too Large", "请求内容过大"};
const Refusal kBusy{503, "Service Unavailable", "服务器忙，请稍后再试"};

// A byte of a token (RFC 9110 §5.6.2): what a method or a header name is made of.
bool tokenByte(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '!':
        case '#':
        case '$':
        case '%':
        case '&':
        case '\'':
        case '*':
        case '+':
        case '-':
        case '.':
        case '^':
        case '_':
        case '`':
        case '|':
        case '~':
            return true;
        default:
            return false;
    }
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool sameText(std::string_view a, std::string_view b) { return a.size() == b.size() && lower(a) == lower(b); }

// The methods of HTTP itself (RFC 9110 §9 and PATCH): others are not implemented here (501),
// these are known and may be refused by a route (405).
bool knownMethod(std::string_view m) {
    static constexpr std::string_view known[] = {"GET",     "HEAD",    "POST",  "PUT",  "DELETE",
                                                 "CONNECT", "OPTIONS", "TRACE", "PATCH"};
    return std::find(std::begin(known), std::end(known), m) != std::end(known);
}

} // namespace

std::string RequestHead::header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (n == name) return v;
    return {};
}

// Beast's parser, its findings written into the framer.
class RequestFramer::Parser : public beasthttp::basic_parser<true> {
public:
    explicit Parser(RequestFramer& f) : f_(f) {
        header_limit(static_cast<std::uint32_t>(std::min<std::size_t>(f.rules_.maxHeadBytes + 1, UINT32_MAX)));
        // The framer keeps the limits of bodies itself (Beast 1.74 takes "none" here as a limit
        // of nothing for bodies with a length).
        body_limit(std::numeric_limits<std::uint64_t>::max());
    }

    // Set by a check of the framer's own; the parser stops with an error.
    std::optional<Refusal> refusal;
    bool notImplemented = false;
    std::size_t hosts = 0;

private:
    void stop(error_code& ec, const Refusal& r) {
        refusal = r;
        ec = beasthttp::error::bad_value;
    }

    void on_request_impl(beasthttp::verb, boost::beast::string_view method, boost::beast::string_view target,
                         int version, error_code& ec) override {
        f_.head_.method.assign(method.data(), method.size());
        f_.head_.target.assign(target.data(), target.size());
        // The parser takes HTTP/1.0 and HTTP/1.1 only.
        f_.head_.version = version;
        if (version != 10 && version != 11) stop(ec, kBad);
        notImplemented = !knownMethod(f_.head_.method);
    }

    void on_response_impl(int, boost::beast::string_view, int, error_code& ec) override {
        ec = beasthttp::error::bad_version;
    }

    void on_field_impl(beasthttp::field, boost::beast::string_view name, boost::beast::string_view value,
                       error_code& ec) override {
        // Trailer fields are not the head's.
        if (is_header_done()) return;
        std::string n = lower({name.data(), name.size()});
        std::string_view v(value.data(), value.size());
        if (n == "host") ++hosts;
        // Beast frames only "chunked" last and passes other codings through as no body at all;
        // the body would then be read as the next request.
        if (n == "transfer-encoding" && !sameText(v, "chunked")) return stop(ec, kBad);
        if (n == "expect") f_.expectContinue_ = sameText(v, "100-continue");
        f_.head_.headers.emplace_back(std::move(n), std::string(v));
    }

    // RFC 9112 §3.2: one Host in every HTTP/1.1 request, at most one in any.
    void on_header_impl(error_code& ec) override {
        if (hosts > 1 || (hosts == 0 && f_.head_.version == 11)) stop(ec, kBad);
    }

    void on_body_init_impl(const boost::optional<std::uint64_t>&, error_code&) override {}

    std::size_t on_body_impl(boost::beast::string_view body, error_code&) override {
        f_.body_.append(body.data(), body.size());
        return body.size();
    }

    void on_chunk_header_impl(std::uint64_t size, boost::beast::string_view, error_code& ec) override {
        if (size > f_.bodyLimit_ - f_.body_.size()) return stop(ec, kTooLarge);
        if (size > 0 && f_.rules_.reserve && !f_.rules_.reserve(static_cast<std::size_t>(size))) return stop(ec, kBusy);
        if (size > 0 && f_.rules_.reserve) f_.reserved_ += static_cast<std::size_t>(size);
    }

    std::size_t on_chunk_body_impl(std::uint64_t, boost::beast::string_view body, error_code&) override {
        f_.body_.append(body.data(), body.size());
        return body.size();
    }

    void on_finish_impl(error_code&) override {}

    RequestFramer& f_;
};

RequestFramer::RequestFramer(const FramerRules& rules) : rules_(rules) {}

RequestFramer::~RequestFramer() = default;

RequestFramer::Step RequestFramer::refuse(Refusal r) {
    refusal_ = r;
    state_ = State::refused;
    parser_.reset();
    return Step::refused;
}

RequestFramer::Step RequestFramer::feed(std::string_view bytes) {
    if (state_ == State::refused) return Step::refused;
    in_.append(bytes);
    if (state_ == State::done) return Step::request;
    if (state_ == State::idle) {
        // Empty lines before a request are allowed (RFC 9112 §2.2).
        while (in_.size() - pos_ >= 2 && in_[pos_] == '\r' && in_[pos_ + 1] == '\n') pos_ += 2;
        if (pos_ == in_.size() || (in_.size() - pos_ == 1 && in_[pos_] == '\r')) {
            compact();
            return Step::more;
        }
        state_ = State::head;
        scan_ = pos_;
        lines_ = 0;
        line_ = Line::request;
    }
    if (state_ == State::head) return scanHead();
    return parseBody();
}

// Checks the head's lines byte by byte as they arrive, so a bad one is refused at once instead of
// waiting for an end of head that may never come; the parser gets the head once it is whole.
RequestFramer::Step RequestFramer::scanHead() {
    for (; scan_ < in_.size(); ++scan_) {
        auto ch = static_cast<unsigned char>(in_[scan_]);
        if (scan_ - pos_ + 1 > rules_.maxHeadBytes)
            return refuse({431, "Request Header Fields Too Large", "请求头过大"});
        switch (line_) {
            case Line::request:
                if (ch == '\r') {
                    line_ = Line::cr;
                } else if (ch == '\n') {
                    return refuse(kBad);
                } else if (scan_ - pos_ + 1 > rules_.maxRequestLine) {
                    return refuse({414, "URI Too Long", "请求地址过长"});
                }
                break;
            case Line::cr:
                if (ch != '\n') return refuse(kBad);
                line_ = Line::start;
                break;
            case Line::start:
                if (ch == '\r') {
                    line_ = Line::endCr;
                    break;
                }
                // A line that begins with a blank continues the one before (obs-fold).
                if (!tokenByte(ch)) return refuse(kBad);
                if (++lines_ > rules_.maxHeaderLines)
                    return refuse({431, "Request Header Fields Too Large", "请求头过多"});
                line_ = Line::name;
                break;
            case Line::name:
                if (ch == ':')
                    line_ = Line::value;
                else if (!tokenByte(ch))
                    return refuse(kBad);
                break;
            case Line::value:
                if (ch == '\r')
                    line_ = Line::cr;
                else if ((ch < 0x20 && ch != '\t') || ch == 0x7f)
                    return refuse(kBad);
                break;
            case Line::endCr:
                if (ch != '\n') return refuse(kBad);
                ++scan_;
                return parseHead();
        }
    }
    return Step::more;
}

RequestFramer::Step RequestFramer::parseHead() {
    head_ = RequestHead();
    expectContinue_ = false;
    parser_ = std::make_unique<Parser>(*this);
    error_code ec;
    std::size_t headBytes = scan_ - pos_;
    std::size_t used = parser_->put(boost::asio::const_buffer(in_.data() + pos_, headBytes), ec);
    if (parser_->refusal) return refuse(*parser_->refusal);
    // need_more: the body is still to come.
    if ((ec && ec != beasthttp::error::need_more) || used != headBytes || !parser_->is_header_done())
        return refuse(kBad);
    if (parser_->notImplemented) return refuse({501, "Not Implemented", "请求方式不正确"});
    pos_ = scan_;

    bool chunked = parser_->chunked();
    auto length = parser_->content_length();
    // Bodies beyond a few kilobytes only where the operation takes them.
    bodyLimit_ = rules_.maxBodyBytes;
    if (chunked || length.value_or(0) > rules_.smallBodyBytes) {
        bodyLimit_ = rules_.smallBodyBytes;
        if (rules_.bodyAllowance) {
            try {
                bodyLimit_ = std::clamp(rules_.bodyAllowance(head_), rules_.smallBodyBytes, rules_.maxBodyBytes);
            } catch (const std::exception&) {
                // Asking failed (a database away): the small limit holds.
            }
        }
    }
    if (length && *length > bodyLimit_) return refuse(kTooLarge);
    std::size_t size = static_cast<std::size_t>(length.value_or(0));
    if (size > 0 && rules_.reserve) {
        if (!rules_.reserve(size)) return refuse(kBusy);
        reserved_ += size;
    }
    body_.clear();
    // The body's room at once, so it is not copied as it grows.
    body_.reserve(size);
    state_ = State::body;
    if (parser_->is_done()) {
        state_ = State::done;
        return Step::request;
    }
    return Step::head;
}

RequestFramer::Step RequestFramer::parseBody() {
    while (pos_ < in_.size() && !parser_->is_done()) {
        error_code ec;
        std::size_t used = parser_->put(boost::asio::const_buffer(in_.data() + pos_, in_.size() - pos_), ec);
        pos_ += used;
        if (parser_->refusal) return refuse(*parser_->refusal);
        if (ec == beasthttp::error::need_more) break;
        if (ec) return refuse(kBad);
        if (used == 0) break;
    }
    if (parser_->is_done()) {
        state_ = State::done;
        return Step::request;
    }
    // What waits unframed is a chunk's size line or the trailer, short lines both.
    if (in_.size() - pos_ > rules_.maxHeadBytes) return refuse(kBad);
    compact();
    return Step::more;
}

void RequestFramer::compact() {
    if (pos_ == 0) return;
    in_.erase(0, pos_);
    scan_ -= std::min(scan_, pos_);
    pos_ = 0;
}

FramedRequest RequestFramer::take() {
    FramedRequest r;
    if (state_ != State::done) return r;
    r.head = std::move(head_);
    r.body = std::move(body_);
    r.keepAlive = parser_->keep_alive();
    head_ = RequestHead();
    body_ = std::string();
    parser_.reset();
    expectContinue_ = false;
    state_ = State::idle;
    compact();
    // A body's bytes passed through here; an idle keep-alive connection keeps no room for them.
    if (in_.capacity() > 16 * 1024) in_.shrink_to_fit();
    return r;
}

void RequestFramer::reset() {
    parser_.reset();
    state_ = State::idle;
    in_ = std::string();
    pos_ = scan_ = lines_ = 0;
    head_ = RequestHead();
    body_ = std::string();
    bodyLimit_ = 0;
    expectContinue_ = false;
    refusal_ = Refusal();
}

} // namespace orvessa::http
