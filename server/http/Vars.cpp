/*
 * Turns request variables into checked values and keeps the cause of the first failure, in
 * Chinese. The typed reads go through raw(), which settles a missing variable, one that is too
 * long and one that is not UTF-8; each then adds the rules of its own type. Nothing throws: after
 * a failure a read still returns something usable in form, such as 0, an empty text or the lower
 * limit, so a handler must ask ok() before it acts on what it read.
 */
#include "http/Vars.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace orvessa::http {

namespace {
// A variable longer than this is refused before anything else looks at it.
constexpr std::size_t kMaxValueBytes = 4096;

std::string missing(const std::string& name) { return "缺少参数：" + name; }
std::string invalid(const std::string& name) { return "参数无效：" + name; }

// Empty counts as no digits, so a lone "-" fails in integer() once its sign is cut off.
bool allDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}
} // namespace

bool validUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The high bits of the first byte tell how many bytes follow: 0xE4 >> 4 is 0xE, so two. A
        // stray continuation byte (0x80 to 0xBF) or anything from 0xF8 up gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0) return false;
        std::uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= extra; ++k) {
            if (i + static_cast<std::size_t>(k) >= s.size()) return false;
            unsigned char cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc >> 6) != 0x2) return false;
            // Each following byte adds six bits: E4 BD A0 goes through 0x4 and 0x13D to 0x4F60.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// Counts the bytes that are not continuation bytes, which equals the characters only in valid
// UTF-8; text() relies on raw() having checked that.
std::size_t utf8Length(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool onlyBlanks(std::string_view s) {
    // Besides the ASCII blanks: the no-break space and the ideographic space that Chinese input
    // methods type.
    static constexpr std::string_view kWide[] = {"\xC2\xA0", "\xE3\x80\x80"};
    while (!s.empty()) {
        if (s[0] == ' ' || s[0] == '\t' || s[0] == '\r' || s[0] == '\n') {
            s.remove_prefix(1);
            continue;
        }
        bool wide = false;
        for (auto w : kWide)
            if (s.substr(0, w.size()) == w) {
                s.remove_prefix(w.size());
                wide = true;
                break;
            }
        if (!wide) return false;
    }
    return true;
}

bool Vars::has(const std::string& name) const { return req_.has_param(name.c_str()); }

// nullopt means a failure or a missing optional variable, which is no failure. A variable that is
// present but empty comes back as an empty string, and each caller decides what that means.
std::optional<std::string> Vars::raw(const std::string& name, bool required) {
    if (!req_.has_param(name.c_str())) {
        if (required) fail(missing(name));
        return std::nullopt;
    }
    std::string v = req_.get_param_value(name.c_str());
    if (v.size() > kMaxValueBytes) {
        fail("参数过长：" + name);
        return std::nullopt;
    }
    if (!validUtf8(v)) {
        fail(invalid(name));
        return std::nullopt;
    }
    return v;
}

std::string Vars::text(const std::string& name, std::size_t maxChars, bool required) {
    auto v = raw(name, required);
    if (!v) return {};
    if (required && v->empty()) {
        fail(missing(name));
        return {};
    }
    if (utf8Length(*v) > maxChars) {
        fail("参数过长：" + name);
        return {};
    }
    // Control characters other than line breaks and tabs have no place in any field.
    for (unsigned char c : *v)
        if ((c < 0x20 && c != '\n' && c != '\r' && c != '\t') || c == 0x7F) {
            fail(invalid(name));
            return {};
        }
    return *v;
}

std::int64_t Vars::id(const std::string& name) {
    auto v = raw(name, true);
    if (!v) return 0;
    if (v->empty()) {
        fail(missing(name));
        return 0;
    }
    // Fifteen digits stay far below the limit of int64, so strtoll cannot overflow. "000" passes
    // here and is refused below as not positive.
    if (!allDigits(*v) || v->size() > 15) {
        fail(invalid(name));
        return 0;
    }
    std::int64_t n = std::strtoll(v->c_str(), nullptr, 10);
    if (n <= 0) fail(invalid(name));
    return n;
}

std::optional<std::int64_t> Vars::optionalId(const std::string& name) {
    auto v = raw(name, false);
    if (!v || v->empty()) return std::nullopt;
    std::int64_t n = id(name);
    // ok() speaks for the whole object, so an earlier failure of another variable gives nullopt
    // here too.
    if (!ok()) return std::nullopt;
    return n;
}

int Vars::integer(const std::string& name, int min, int max, std::optional<int> fallback) {
    // A fallback is what makes the variable optional. Without one, a missing variable fails in
    // raw(), and an empty one goes on to fail the digit check.
    auto v = raw(name, !fallback);
    if (!v || (v->empty() && fallback)) return fallback.value_or(min);
    std::string digits = *v;
    bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.erase(0, 1);
    // At most nine digits, 999999999, fit even a 32-bit long with either sign.
    if (!allDigits(digits) || digits.size() > 9) {
        fail(invalid(name));
        return fallback.value_or(min);
    }
    long n = std::strtol(digits.c_str(), nullptr, 10) * (negative ? -1 : 1);
    if (n < min || n > max) {
        fail(invalid(name));
        return fallback.value_or(min);
    }
    return static_cast<int>(n);
}

std::string Vars::phone(const std::string& name) {
    auto v = raw(name, true);
    if (!v) return {};
    if (v->empty()) {
        fail(missing(name));
        return {};
    }
    if (v->size() != 11 || !allDigits(*v) || (*v)[0] != '1') {
        fail("请输入正确的手机号码");
        return {};
    }
    return *v;
}

std::string Vars::cityId(const std::string& name) {
    auto v = raw(name, true);
    if (!v) return {};
    if (v->empty()) {
        fail(missing(name));
        return {};
    }
    if (v->size() > 16) {
        fail(invalid(name));
        return {};
    }
    for (char c : *v)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
            fail(invalid(name));
            return {};
        }
    return *v;
}

double Vars::coordinate(const std::string& name, double limit) {
    auto v = raw(name, false);
    if (!v || v->empty()) return 0;
    if (v->size() > 32) {
        fail(invalid(name));
        return 0;
    }
    // Keeps out what strtod would also read: exponents, hexadecimal, inf and nan.
    for (char c : *v)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) {
            fail(invalid(name));
            return 0;
        }
    char* end = nullptr;
    errno = 0;
    double d = std::strtod(v->c_str(), &end);
    // The characters may be right and the number still wrong: "1.2.3" stops at the second dot and
    // "-" reads nothing, so end must have reached the last byte.
    if (errno != 0 || end != v->c_str() + v->size() || !std::isfinite(d) || std::fabs(d) > limit) {
        fail(invalid(name));
        return 0;
    }
    return d;
}

util::LngLat Vars::position(const std::string& lngName, const std::string& latName) {
    util::LngLat p;
    p.lng = coordinate(lngName, 180);
    p.lat = coordinate(latName, 90);
    return p;
}

store::Paging Vars::paging(int defaultRows) {
    store::Paging p;
    p.page = integer("page", 1, 100000, 1);
    // Rows from 101 to a million are cut below, while 0 or more than a million is a failure. A
    // defaultRows above 100 is cut as well.
    p.rows = integer("rows", 1, 1000000, defaultRows);
    // Larger pages are cut, not refused: the app never asks for more than 100 rows.
    if (p.rows > 100) p.rows = 100;
    return p;
}

util::DateTime Vars::dateTime(const std::string& name) {
    auto v = raw(name, true);
    if (!v) return {};
    // Empty text does not parse either; the cause then tells missing from malformed.
    auto t = util::parseDateAndTime(*v);
    if (!t) {
        fail(v->empty() ? missing(name) : "时间格式不正确：" + name);
        return {};
    }
    return *t;
}

util::DateTime Vars::date(const std::string& name) {
    auto v = raw(name, true);
    if (!v) return {};
    auto t = util::parseDateTime(*v);
    if (!t) {
        fail(v->empty() ? missing(name) : "日期格式不正确：" + name);
        return {};
    }
    return t->date();
}

} // namespace orvessa::http
