// Bytes a client may send, framed whole and cut in two at a point the input picks: both must give
// the same requests or the same refusal, what is framed keeps the limits, and the body budget
// gets back exactly what it lent.

#include "http/RequestFramer.h"
#include "support/Fuzz.h"

#include <string>

using orvessa::http::FramerRules;
using orvessa::http::RequestFramer;

namespace {

// Accepts a header name only in its stored form: not empty, printable ASCII, no separators and no
// capitals, so "host" passes while "Host" and "a b" fail.
bool tokenName(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (c <= ' ' || c >= 0x7f || (c >= 'A' && c <= 'Z') ||
            std::string_view("\"(),/:;<=>?@[\\]{}").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    return true;
}

// Runs one framer over both pieces and returns a transcript of its requests and any refusal, so
// two ways of cutting the same bytes can be compared as strings.
std::string frame(std::string_view a, std::string_view b) {
    std::size_t budget = 64;
    FramerRules rules;
    rules.maxHeadBytes = 512;
    rules.maxHeaderLines = 8;
    rules.maxRequestLine = 128;
    rules.maxBodyBytes = 64;
    rules.smallBodyBytes = 16;
    // The allowance hangs on the target's length, so the input can reach both cases: "/" (1 byte)
    // may send 64 bytes, "/a" (2 bytes) gets 0.
    rules.bodyAllowance = [](const orvessa::http::RequestHead& h) { return h.target.size() % 2 ? 64u : 0u; };
    rules.reserve = [&budget](std::size_t n) {
        // Refusing before subtracting keeps the unsigned budget from wrapping below zero.
        if (n > budget) return false;
        budget -= n;
        return true;
    };
    std::string out;
    {
        RequestFramer f(rules);
        for (std::string_view piece : {a, b}) {
            auto step = f.feed(piece);
            while (step == RequestFramer::Step::head || step == RequestFramer::Step::request) {
                if (step == RequestFramer::Step::request) {
                    budget += f.takeReserved();
                    auto r = f.take();
                    FUZZ_CHECK(r.body.size() <= rules.maxBodyBytes);
                    for (const auto& [name, value] : r.head.headers) {
                        FUZZ_CHECK(tokenName(name));
                        FUZZ_CHECK(value.find_first_of("\r\n") == std::string::npos);
                    }
                    out +=
                        r.head.method + ' ' + r.head.target + ' ' + std::to_string(r.body.size()) + ':' + r.body + '\n';
                }
                // An empty feed moves on through bytes already handed over, so several requests in
                // one piece are all taken before the next piece goes in.
                step = f.feed();
            }
            if (step == RequestFramer::Step::refused) {
                out += "refused " + std::to_string(f.refusal().status);
                break;
            }
        }
        // Input may end or be refused in the middle of a body, so whatever is still on loan goes
        // back before the balance is checked.
        budget += f.takeReserved();
    }
    FUZZ_CHECK(budget == 64);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view input = fuzz::asText(data + 1, size - 1);
    // The + 1 lets the cut fall after the last byte and avoids a division by zero on empty input:
    // 5 bytes and a first byte of 255 give 255 % 6 = 3.
    std::size_t cut = data[0] % (input.size() + 1);
    FUZZ_CHECK(frame(input, {}) == frame(input.substr(0, cut), input.substr(cut)));
    return 0;
}
