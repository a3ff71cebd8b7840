// The framer alone: each input fed whole, cut at every point and byte by byte must frame the same
// requests or the same refusal, as an HTTP parser's own suite checks it. Inputs that a strict
// reading refuses end at the offending byte: the refusal must come without the rest of the head.

#include "http/RequestFramer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvessa::testing {
namespace {

using http::RequestFramer;

// Small limits, so each one is reached by a short input.
http::FramerRules smallRules(std::size_t& budget) {
    http::FramerRules r;
    r.maxHeadBytes = 200;
    r.maxHeaderLines = 4;
    r.maxRequestLine = 64;
    r.maxBodyBytes = 40;
    r.smallBodyBytes = 10;
    r.bodyAllowance = [](const http::RequestHead& h) { return h.target.rfind("/upload", 0) == 0 ? 40u : 0u; };
    r.reserve = [&budget](std::size_t n) {
        if (n > budget) return false;
        budget -= n;
        return true;
    };
    return r;
}

std::string describe(const http::FramedRequest& r) {
    std::string d = r.head.method + " " + r.head.target;
    if (!r.body.empty()) d += " [" + r.body + "]";
    if (!r.keepAlive) d += " close";
    return d;
}

// Feeds the pieces in turn and tells what came out: each request, then "=> status" on a refusal.
std::string frame(const std::vector<std::string>& pieces) {
    std::size_t budget = 30;
    auto rules = smallRules(budget);
    RequestFramer f(rules);
    std::string out;
    for (const auto& piece : pieces) {
        auto step = f.feed(piece);
        for (;;) {
            if (step == RequestFramer::Step::head) {
                step = f.feed();
            } else if (step == RequestFramer::Step::request) {
                out += (out.empty() ? "" : "; ") + describe(f.take());
                step = f.feed();
            } else {
                break;
            }
        }
        if (step == RequestFramer::Step::refused)
            return out + (out.empty() ? "=> " : "; => ") + std::to_string(f.refusal().status);
    }
    return out;
}

TEST(RequestFramer, FramesAndRefusesAlikeAtEverySplitPoint) {
    const std::string host = "Host: x\r\n";
    struct Case {
        const char* what;
        std::string input;
        const char* framed;
    } cases[] = {
        {"a plain request", "GET /healthz HTTP/1.1\r\n" + host + "\r\n", "GET /healthz"},
        {"empty lines before a request", "\r\n\r\nGET / HTTP/1.1\r\n" + host + "\r\n", "GET /"},
        {"a second ? in the query", "GET /healthz?foo=bar?baz HTTP/1.1\r\n" + host + "\r\n",
         "GET /healthz?foo=bar?baz"},
        {"blanks around a value", "GET / HTTP/1.1\r\nHost: \t x \t\r\n\r\n", "GET /"},
        {"a body by its length", "POST /a HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\nhello", "POST /a [hello]"},
        {"a chunked body, an extension and a trailer",
         "POST /a HTTP/1.1\r\n" + host +
             "Transfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\n2\r\nde\r\n0\r\nT: 1\r\n\r\n",
         "POST /a [abcde]"},
        {"requests one after another",
         "GET /1 HTTP/1.1\r\n" + host + "\r\nPOST /2 HTTP/1.1\r\n" + host +
             "Content-Length: 1\r\n\r\nzGET /3 HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
         "GET /1; POST /2 [z]; GET /3 close"},
        {"HTTP/1.0 without Host closes", "GET / HTTP/1.0\r\n\r\n", "GET / close"},
        {"HTTP/1.0 asking to stay", "GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", "GET /"},
        {"a known method no route may have", "DELETE /a HTTP/1.1\r\n" + host + "\r\n", "DELETE /a"},
        {"a large body where it is allowed",
         "POST /upload HTTP/1.1\r\n" + host + "Content-Length: 12\r\n\r\n0123456789ab", "POST /upload [0123456789ab]"},

        // RFC 9112 §2.2: lines end in CRLF; a bare CR or LF is refused as it arrives.
        {"a bare LF ending the request line", "GET / HTTP/1.1\n", "=> 400"},
        {"a bare LF ending a header", "GET / HTTP/1.1\r\nHost: x\n", "=> 400"},
        {"a bare CR in a value", "GET / HTTP/1.1\r\nHost: x\rGET", "=> 400"},
        {"a bare CR ending the head", "GET / HTTP/1.1\r\nHost: x\r\n\rX", "=> 400"},
        // §5.2: obs-fold is refused, whatever the folded line says.
        {"a folded value", "GET / HTTP/1.1\r\n" + host + "X-A: b\r\n c", "=> 400"},
        {"a folded Content-Length", "POST / HTTP/1.1\r\n" + host + "X-A: b\r\n Content-Length: 5", "=> 400"},
        {"a folded Transfer-Encoding", "POST / HTTP/1.1\r\n" + host + "X-A: b\r\n\tTransfer-Encoding: chunked",
         "=> 400"},
        {"a Content-Length continued on a folded line", "POST / HTTP/1.1\r\n" + host + "Content-Length: 5\r\n 5",
         "=> 400"},
        {"a folded Connection: close", "GET / HTTP/1.1\r\n" + host + "Connection: keep-alive\r\n close", "=> 400"},
        // §5.1: no blank between a name and its colon; names are tokens.
        {"a blank before the colon", "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding :", "=> 400"},
        {"a name with @", "GET / HTTP/1.1\r\n" + host + "X@Y:", "=> 400"},
        {"a name with a control byte", "GET / HTTP/1.1\r\n" + host + "X\x01", "=> 400"},
        {"a header line without a colon", "GET / HTTP/1.1\r\n" + host + "NoColon\r", "=> 400"},
        {"a NUL in a value", std::string("GET / HTTP/1.1\r\nX: a\0", 21), "=> 400"},
        // §3.2: one Host in an HTTP/1.1 request.
        {"HTTP/1.1 without Host", "GET / HTTP/1.1\r\nX-A: b\r\n\r\n", "=> 400"},
        {"two Hosts", "GET / HTTP/1.1\r\n" + host + host + "\r\n", "=> 400"},
        // §3: the request line's grammar.
        {"a blank in the target", "GET /a b HTTP/1.1\r\n" + host + "\r\n", "=> 400"},
        {"no version", "GARBAGE\r\n" + host + "\r\n", "=> 400"},
        {"another major version", "GET / HTTP/2.0\r\n" + host + "\r\n", "=> 400"},
        // RFC 9110 §15.6.2: a well-formed request with a method not implemented here.
        {"REPORT", "REPORT / HTTP/1.1\r\n" + host + "\r\n", "=> 501"},
        {"M-SEARCH", "M-SEARCH * HTTP/1.1\r\n" + host + "\r\n", "=> 501"},
        // §6: a body framed one way only; smuggling shapes are refused.
        {"both framings", "POST / HTTP/1.1\r\n" + host + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n",
         "=> 400"},
        {"a coding other than chunked", "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: gzip, chunked\r\n\r\n",
         "=> 400"},
        {"chunked twice",
         "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n", "=> 400"},
        {"two lengths", "POST / HTTP/1.1\r\n" + host + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n", "=> 400"},
        {"a length not a number", "POST / HTTP/1.1\r\n" + host + "Content-Length: 1x\r\n\r\n", "=> 400"},
        {"a chunk size not hexadecimal", "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\nzz\r\n",
         "=> 400"},
        // The limits.
        {"a long request line", "GET /" + std::string(70, 'a'), "=> 414"},
        {"too many header lines", "GET / HTTP/1.1\r\n" + host + "A: 1\r\nB: 1\r\nC: 1\r\nD: 1\r\n", "=> 431"},
        {"a large head", "GET / HTTP/1.1\r\n" + host + "A: " + std::string(200, 'a'), "=> 431"},
        {"a large body for an operation that takes small ones",
         "POST /a HTTP/1.1\r\n" + host + "Content-Length: 11\r\n\r\n", "=> 413"},
        {"a body past the largest", "POST /upload HTTP/1.1\r\n" + host + "Content-Length: 41\r\n\r\n", "=> 413"},
        {"a chunk past the allowance", "POST /a HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\nb\r\n",
         "=> 413"},
        {"a body past the budget", "POST /upload HTTP/1.1\r\n" + host + "Content-Length: 31\r\n\r\n", "=> 503"},
        {"a chunked body past the budget",
         "POST /upload HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n14\r\n" + std::string(20, 'a') +
             "\r\n14\r\n",
         "=> 503"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frame({c.input}), c.framed) << c.what;
        for (std::size_t at = 0; at <= c.input.size(); ++at) {
            std::string got = frame({c.input.substr(0, at), c.input.substr(at)});
            if (got != c.framed) {
                ADD_FAILURE() << c.what << ", cut at " << at << ": " << got << " instead of " << c.framed;
                break;
            }
        }
        std::vector<std::string> bytes;
        for (char ch : c.input) bytes.emplace_back(1, ch);
        EXPECT_EQ(frame(bytes), c.framed) << c.what << ", byte by byte";
    }
}

TEST(RequestFramer, TellsOfAHeadBeforeItsBodyAndOfWhatItHolds) {
    std::size_t budget = 30;
    auto rules = smallRules(budget);
    RequestFramer f(rules);
    EXPECT_EQ(f.feed("\r\n"), RequestFramer::Step::more);
    EXPECT_FALSE(f.started());
    EXPECT_EQ(f.feed("POST /upload HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 12\r\n\r\n01"),
              RequestFramer::Step::head);
    EXPECT_TRUE(f.expectsContinue());
    EXPECT_EQ(f.feed(), RequestFramer::Step::more);
    EXPECT_TRUE(f.inBody());
    EXPECT_EQ(f.bodyBytes(), 2u);
    EXPECT_EQ(budget, 18u);
    EXPECT_EQ(f.feed("23456789abGET"), RequestFramer::Step::request);
    auto r = f.take();
    EXPECT_EQ(r.body, "0123456789ab");
    EXPECT_EQ(r.head.header("expect"), "100-continue");
    EXPECT_EQ(f.takeReserved(), 12u);
    EXPECT_TRUE(f.hasInput());
    EXPECT_EQ(f.feed(), RequestFramer::Step::more);
    EXPECT_TRUE(f.started());
    EXPECT_FALSE(f.expectsContinue());
}

} // namespace
} // namespace orvessa::testing
