#pragma once
// Cuts HTTP/1.1 requests out of the bytes a connection sends: fed bytes as they arrive, it gives
// each complete request (method, target, headers, body) or a refusal (status and reason). It does
// no I/O and keeps no clock, so the front and the tests drive it alike.
//
// Strict per RFC 9112: every line ends in CRLF (a bare CR or LF is refused at once), no obs-fold,
// no blank before a header's colon, header names are tokens, values hold no control bytes,
// HTTP/1.1 requests carry one Host, and a body is framed by one Content-Length or by
// "Transfer-Encoding: chunked" alone. The grammar of the request line, the lengths and the chunks
// is Boost.Beast's parser; the line checks above come first, since that parser joins folded lines
// and knows no Host rule.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvessa::http {

// What is known of a request once its head has arrived, before its body is read.
struct RequestHead {
    std::string method, target;
    // 10 for HTTP/1.0, 11 for HTTP/1.1.
    int version = 11;
    // Header lines as sent (values without the blanks around them), names in lower case.
    std::vector<std::pair<std::string, std::string>> headers;
    // The first value of the header (name in lower case), "" when there is none.
    std::string header(std::string_view name) const;
};

struct FramedRequest {
    RequestHead head;
    // Decoded when it came chunked.
    std::string body;
    // False when the client asked to close after the answer (or HTTP/1.0 without keep-alive).
    bool keepAlive = true;
};

struct Refusal {
    int status = 400;
    const char* reason = "Bad Request";
    // For the person behind the client.
    const char* cause = "请求无效";
};

struct FramerRules {
    std::size_t maxHeadBytes = 16 * 1024;
    std::size_t maxHeaderLines = 100;
    std::size_t maxRequestLine = 8192;
    // The largest body of any request; one above smallBodyBytes (or a chunked one) may have only
    // what bodyAllowance gives its head (asked before a byte of the body is taken).
    std::size_t maxBodyBytes = 3 * 1024 * 1024;
    std::size_t smallBodyBytes = 16 * 1024;
    std::function<std::size_t(const RequestHead&)> bodyAllowance;
    // Takes bytes of a body from a budget shared with other connections, before they are held;
    // false when they do not fit (the request gets a 503). None: always fits.
    std::function<bool(std::size_t)> reserve;
};

class RequestFramer {
public:
    enum class Step {
        more,    // give it more bytes
        head,    // a head has arrived whose body is still to come
        request, // a request is complete: take() it
        refused, // refusal() tells why; nothing more is framed on this connection
    };

    explicit RequestFramer(const FramerRules& rules);
    ~RequestFramer();
    RequestFramer(const RequestFramer&) = delete;
    RequestFramer& operator=(const RequestFramer&) = delete;

    // Adds bytes and frames as far as they go; call again without bytes after a head or a
    // request, as later requests may already be here.
    Step feed(std::string_view bytes = {});

    // A request has begun (past any empty lines before it) and is not yet complete.
    bool started() const { return state_ != State::idle; }
    // Its head has arrived and its body is being read.
    bool inBody() const { return state_ == State::body; }
    // The head asked for "100 Continue" before it sends its body.
    bool expectsContinue() const { return expectContinue_; }
    // Bytes of the body received so far, and bytes received but not yet framed.
    std::size_t bodyBytes() const { return body_.size(); }
    bool hasInput() const { return pos_ < in_.size(); }

    FramedRequest take();
    const Refusal& refusal() const { return refusal_; }
    // Bytes reserved from the budget for the current body; the caller gives them back.
    std::size_t takeReserved() { return std::exchange(reserved_, 0); }
    // Forgets everything, including unframed bytes and their room.
    void reset();

private:
    enum class State { idle, head, body, done, refused };
    enum class Line { request, start, name, value, cr, endCr };
    class Parser;

    Step refuse(Refusal r);
    Step scanHead();
    Step parseHead();
    Step parseBody();
    void compact();

    const FramerRules& rules_;
    std::unique_ptr<Parser> parser_;
    State state_ = State::idle;
    std::string in_;
    std::size_t pos_ = 0; // framed up to here
    // The head scan: where it got to, in what part of a line, and how many header lines.
    std::size_t scan_ = 0, lines_ = 0;
    Line line_ = Line::request;
    RequestHead head_;
    std::string body_;
    std::size_t bodyLimit_ = 0, reserved_ = 0;
    bool expectContinue_ = false;
    Refusal refusal_;
};

} // namespace orvessa::http
