// A request's variables as they reach a handler: the query or form text is split the way the
// HTTP layer splits it, then every kind of read a handler makes runs on it. What a read accepts
// must be what it promises.

#include <httplib.h>

#include <cmath>
#include <string>
#include <vector>

#include "http/Vars.h"
#include "support/Fuzz.h"
#include "util/DateTime.h"

using orvessa::http::Vars;

namespace {

// The month is tested before daysInMonth is called, so short-circuiting keeps a month outside 1 to
// 12 from reaching it. The year is passed too, as February 29 exists only in leap years.
bool validDate(const orvessa::util::DateTime& t) {
    return t.year >= 1970 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= orvessa::util::daysInMonth(t.year, t.month) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 &&
           t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

// Runs each kind of read on one name. Every read gets a Vars of its own, so ok() speaks for that
// read alone and not for an earlier one.
void readAll(const httplib::Request& req, const std::string& name) {
    {
        Vars v(req);
        const auto t = v.text(name, 20);
        if (v.ok()) {
            FUZZ_CHECK(!t.empty());
            FUZZ_CHECK(orvessa::http::validUtf8(t));
            FUZZ_CHECK(orvessa::http::utf8Length(t) <= 20);
            // The loop variable is unsigned because a UTF-8 byte such as 0xE4 would be negative as
            // a signed char and fail the comparison with 0x20. Of the control characters only line
            // feed, carriage return and tab may pass.
            for (unsigned char c : t) FUZZ_CHECK(c >= 0x20 ? c != 0x7F : (c == '\n' || c == '\r' || c == '\t'));
        } else {
            // A refused text must come back empty and with a cause.
            FUZZ_CHECK(t.empty() && !v.cause().empty());
        }
    }
    {
        Vars v(req);
        const auto t = v.text(name, 4096, false);
        if (v.ok()) FUZZ_CHECK(orvessa::http::validUtf8(t));
    }
    {
        Vars v(req);
        const auto id = v.id(name);
        // An accepted id has at most fifteen digits.
        if (v.ok()) FUZZ_CHECK(id > 0 && id < 1000000000000000);
    }
    {
        Vars v(req);
        const auto id = v.optionalId(name);
        // A read may be ok and still give no id, so the value is looked at only when there is one.
        if (v.ok() && id) FUZZ_CHECK(*id > 0);
    }
    {
        Vars v(req);
        const int n = v.integer(name, -50, 50, 7);
        // ok() is not asked here: even a refused number must leave the handler a value within the
        // range.
        FUZZ_CHECK((n >= -50 && n <= 50) || n == 7);
        Vars w(req);
        const int m = w.integer(name, 0, 999999999);
        FUZZ_CHECK(m >= 0 && m <= 999999999);
    }
    {
        Vars v(req);
        const auto p = v.phone(name);
        if (v.ok()) {
            FUZZ_CHECK(p.size() == 11 && p[0] == '1');
            for (char c : p) FUZZ_CHECK(c >= '0' && c <= '9');
        }
    }
    {
        Vars v(req);
        const auto c = v.cityId(name);
        // The limit of 16 counts bytes, not characters.
        if (v.ok()) FUZZ_CHECK(!c.empty() && c.size() <= 16);
    }
    {
        Vars v(req);
        const auto t = v.dateTime(name);
        if (v.ok()) FUZZ_CHECK(validDate(t));
        Vars w(req);
        const auto d = w.date(name);
        // A date read carries no time of day, so it must name midnight.
        if (w.ok()) FUZZ_CHECK(validDate(d) && d.hour == 0 && d.minute == 0 && d.second == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    httplib::Request req;
    httplib::detail::parse_query_text(std::string(fuzz::asText(data, size)), req.params);

    // The fixed names let an input such as "id=5" reach a read that finds it, and the other names
    // exercise the missing case.
    std::vector<std::string> names = {"v", "id", "phoneNum", "cityId", "time"};
    int extra = 0;
    // Only the first four parameters add their names, so an input with hundreds of them still
    // costs at most nine rounds of reads.
    for (const auto& [name, value] : req.params)
        if (++extra <= 4) names.push_back(name);
    for (const auto& name : names) readAll(req, name);

    Vars v(req);
    const auto at = v.position();
    if (v.ok())
        FUZZ_CHECK(std::isfinite(at.lng) && std::isfinite(at.lat) && std::fabs(at.lng) <= 180 &&
                   std::fabs(at.lat) <= 90);
    Vars w(req);
    const auto paging = w.paging(10);
    // As with integer, the page and row limits must hold whatever the input was, accepted or not.
    FUZZ_CHECK(paging.page >= 1 && paging.page <= 100000);
    FUZZ_CHECK(paging.rows >= 1 && paging.rows <= 100);
    return 0;
}
