#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using Bytes = std::vector<std::uint8_t>;
/// Request variables in the order they are sent.
using Variables = std::vector<std::pair<std::string, std::string>>;
/// Identifies one request for `cancel`; never 0.
using RequestId = std::uint64_t;

/// Body caps, so a hostile server cannot exhaust memory.
inline constexpr std::size_t kAnswerBodyCap = 8u << 20;   // JSON answers
inline constexpr std::size_t kPictureBodyCap = 16u << 20; // picture downloads

enum class HttpOutcome {
    ok,             // status below 400, body complete
    httpError,      // the server answered with status >= 400
    transportError, // no usable answer: refused, reset, TLS, bad address...
    tooLarge,       // the body exceeded the request's cap; the transfer was aborted
};
const char* toString(HttpOutcome);

struct HttpResult {
    HttpOutcome outcome = HttpOutcome::transportError;
    long status = 0;   // HTTP status when the server answered, else 0
    std::string error; // what went wrong, for logs; empty when ok
    Bytes body;

    bool ok() const { return outcome == HttpOutcome::ok; }
    std::string_view text() const { return {reinterpret_cast<const char*>(body.data()), body.size()}; }
};

using HttpCallback = std::function<void(HttpResult)>;

enum class HttpMethod { get, post };

struct HttpRequest {
    HttpMethod method = HttpMethod::get;
    std::string url; // as given, without the encoded variables
    Variables vars;  // GET only
    Bytes body;      // POST only, sent as application/octet-stream
    std::size_t maxBodyBytes = kAnswerBodyCap;
};

/// The HTTP client. Each request ends with exactly one callback, posted through the
/// dispatcher in a later turn, unless it was cancelled first: then never.
class Http {
public:
    virtual ~Http() = default;

    /// GET `url` with `vars` as the URL-encoded query (none: the address unchanged).
    RequestId get(std::string url, Variables vars, HttpCallback done, std::size_t maxBodyBytes = kAnswerBodyCap);
    /// POST the raw bytes as "application/octet-stream".
    RequestId post(std::string url, Bytes body, HttpCallback done, std::size_t maxBodyBytes = kAnswerBodyCap);
    /// Aborts the request; its callback is never called. Unknown or finished ids are ignored.
    virtual void cancel(RequestId id) = 0;

protected:
    virtual RequestId start(HttpRequest request, HttpCallback done) = 0;
};

/// Percent-encodes UTF-8 text for a query: everything but A-Z a-z 0-9 - . _ ~ (a blank is %20).
std::string urlEncode(std::string_view text);
/// `name=value` pairs, each side encoded, joined by "&".
std::string encodeQuery(const Variables& vars);
/// The address a GET sends: `url` unchanged without variables; otherwise the query appended
/// after "?", or after "&" when `url` already carries a query of its own.
std::string withQuery(std::string url, const Variables& vars);
/// The address with the bytes that may not appear in one (blanks, controls, non-ASCII, and
/// `"<>\^`{|}`) percent-encoded, everything else kept, so a picture path with a blank works.
std::string escapeUnsafeUrlBytes(std::string_view url);
/// The address without its query or fragment, for logs (queries may carry credentials).
std::string_view withoutQuery(std::string_view url);

} // namespace platform
