/*
 * Builds request records for the virtual start and does the text work on URLs. Both request
 * helpers only fill in a record: GET keeps its variables apart from the address, POST carries a
 * body instead. The two encoders share one byte loop and differ in the test that decides which
 * bytes stay; the query builders sit on the stricter one.
 */
#include "platform/Http.h"

namespace platform {

const char* toString(HttpOutcome outcome) {
    switch (outcome) {
        case HttpOutcome::ok:
            return "ok";
        case HttpOutcome::httpError:
            return "HTTP error";
        case HttpOutcome::transportError:
            return "transport error";
        case HttpOutcome::tooLarge:
            return "body too large";
    }
    return "?";
}

RequestId Http::get(std::string url, Variables vars, HttpCallback done, std::size_t maxBodyBytes) {
    return start({HttpMethod::get, std::move(url), std::move(vars), {}, maxBodyBytes}, std::move(done));
}

RequestId Http::post(std::string url, Bytes body, HttpCallback done, std::size_t maxBodyBytes) {
    return start({HttpMethod::post, std::move(url), {}, std::move(body), maxBodyBytes}, std::move(done));
}

namespace {

template <class Keep>
std::string percentEncode(std::string_view text, Keep keep) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Unsigned matters here: a byte of 0x80 or more would be negative as a signed char and give a
    // negative index into hex.
    for (unsigned char c : text) {
        if (keep(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first: a blank is 0x20, so it becomes "%20".
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

} // namespace

std::string urlEncode(std::string_view text) {
    return percentEncode(text, [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               c == '_' || c == '~';
    });
}

std::string escapeUnsafeUrlBytes(std::string_view url) {
    // The percent sign is not listed, so an address that already holds "%20" keeps it instead of
    // turning into "%2520".
    constexpr std::string_view unsafe = "\"<>\\^`{|}";
    return percentEncode(url, [unsafe](unsigned char c) {
        return c > 0x20 && c < 0x7F && unsafe.find(static_cast<char>(c)) == std::string_view::npos;
    });
}

std::string encodeQuery(const Variables& vars) {
    std::string query;
    for (const auto& [name, value] : vars) {
        if (!query.empty()) query += '&';
        query += urlEncode(name);
        query += '=';
        query += urlEncode(value);
    }
    return query;
}

std::string withQuery(std::string url, const Variables& vars) {
    if (vars.empty()) return url;
    // With x=1 to add, "a" becomes "a?x=1", "a?" and "a?b=2&" take it directly, and "a?b=2" gets
    // "&" first.
    auto q = url.find('?');
    if (q == std::string::npos)
        url += '?';
    else if (q + 1 != url.size() && url.back() != '&')
        url += '&';
    url += encodeQuery(vars);
    return url;
}

// Without either character find_first_of gives npos, and substr then returns the whole view.
std::string_view withoutQuery(std::string_view url) { return url.substr(0, url.find_first_of("?#")); }

} // namespace platform
