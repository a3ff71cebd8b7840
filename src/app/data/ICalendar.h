#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/data/LocalTime.h"

namespace app::ical {

/// The service's time zone: every start the server gives is a wall-clock time there.
inline constexpr const char* ZONE = "Asia/Shanghai";

/// One booked service as a calendar event.
struct Event {
    /// Stable per order, so that adding the order again updates its event instead of adding one.
    std::string uid;
    LocalTime start; // in ZONE
    int minutes = 60;
    std::string summary, location, description;
    /// When the file was written, in UTC seconds since 1970.
    std::int64_t stampUtc = 0;
};

/// A whole iCalendar object (RFC 5545) holding the event and its zone: lines end in CRLF and
/// are folded at 75 octets, never inside a UTF-8 character.
std::string calendar(const Event& e);

/// A TEXT value with its backslashes, semicolons, commas and line breaks escaped.
std::string escapeText(std::string_view text);
/// One content line, folded: CRLF and a space before each octet past 75 on a line.
std::string foldLine(std::string_view line);

} // namespace app::ical
