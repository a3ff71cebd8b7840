// Dates and times as requests carry them. Whatever is accepted names a real date and time,
// counts to seconds and back unchanged, and reads back from its own formatted text.

#include <string>

#include "support/Fuzz.h"
#include "util/DateTime.h"

namespace util = orvessa::util;

namespace {

bool same(const util::DateTime& a, const util::DateTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}

void checkAccepted(const util::DateTime& t) {
    FUZZ_CHECK(t.year >= 1970 && t.year <= 9999);
    FUZZ_CHECK(t.month >= 1 && t.month <= 12);
    FUZZ_CHECK(t.day >= 1 && t.day <= util::daysInMonth(t.year, t.month));
    FUZZ_CHECK(t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59);
    const auto s = t.seconds();
    FUZZ_CHECK(same(util::DateTime::fromSeconds(s), t));
    const auto again = util::parseDateAndTime(util::formatDateTime(s));
    FUZZ_CHECK(again && same(*again, t));
    const auto day = util::parseDate(util::formatDate(s));
    FUZZ_CHECK(day && same(*day, t.date()));
    const auto hm = util::formatHourMinute(s);
    FUZZ_CHECK(hm.size() == 5 && hm[2] == ':');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::asText(data, size);
    const auto any = util::parseDateTime(text);
    const auto withTime = util::parseDateAndTime(text);
    const auto dateOnly = util::parseDate(text);
    // Every accepted text is exactly one of the two forms.
    FUZZ_CHECK(any.has_value() == (withTime.has_value() || dateOnly.has_value()));
    FUZZ_CHECK(!(withTime && dateOnly));
    if (any) checkAccepted(*any);
    if (dateOnly) FUZZ_CHECK(same(*dateOnly, dateOnly->date()));
    return 0;
}
