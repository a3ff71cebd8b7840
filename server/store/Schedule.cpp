/*
 * Builds the half-hour starts of a booking day and tests times against them. A booking day runs
 * past midnight, so dayGrid works from a date, while onGrid and worksAt look at the clock time
 * alone. overlaps compares two spans by start and length.
 */
#include "store/Schedule.h"

namespace orvessa::store {

using namespace util;

std::vector<CivilSeconds> dayGrid(const DateTime& date) {
    std::vector<CivilSeconds> starts;
    CivilSeconds first = date.date().seconds() + 10 * kHour;
    // This is 02:00 of the next day, and <= keeps it: 16 hours make 32 steps, hence 33 starts.
    CivilSeconds last = date.date().seconds() + kDay + 2 * kHour;
    for (CivilSeconds s = first; s <= last; s += 30 * kMinute) starts.push_back(s);
    return starts;
}

bool onGrid(CivilSeconds start) {
    auto t = DateTime::fromSeconds(start);
    if (t.second != 0 || (t.minute != 0 && t.minute != 30)) return false;
    int hm = t.hour * 100 + t.minute;
    // 23:30 becomes 2330 and 02:00 becomes 200, which both pass; 02:30 becomes 230 and fails.
    return hm >= 1000 || hm <= 200;
}

bool worksAt(std::string_view workTime, CivilSeconds start) {
    auto t = DateTime::fromSeconds(start);
    bool any = false;
    std::size_t pos = 0;
    while (pos <= workTime.size()) {
        std::size_t comma = workTime.find(',', pos);
        std::string_view item =
            workTime.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        if (!item.empty()) {
            // Set before the item is parsed, so a list holding only malformed items matches no
            // start instead of counting as empty.
            any = true;
            std::size_t colon = item.find(':');
            if (colon != std::string_view::npos && item.size() <= 5) {
                int h = 0, m = 0;
                bool ok = colon > 0 && colon < item.size() - 1;
                for (std::size_t i = 0; ok && i < item.size(); ++i) {
                    if (i == colon) continue;
                    char c = item[i];
                    if (c < '0' || c > '9')
                        ok = false;
                    else if (i < colon)
                        h = h * 10 + (c - '0');
                    else
                        m = m * 10 + (c - '0');
                }
                if (ok && h == t.hour && m == t.minute) return true;
            }
        }
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    return !any;
}

bool overlaps(CivilSeconds aStart, int aMinutes, CivilSeconds bStart, int bMinutes) {
    // Strict comparisons let one order begin as another ends: 10:00 for 60 minutes does not
    // overlap 11:00.
    return aStart < bStart + bMinutes * kMinute && bStart < aStart + aMinutes * kMinute;
}

} // namespace orvessa::store
