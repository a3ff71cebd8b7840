#pragma once
// Reads and checks a request's variables. The first problem found is kept as a cause a person
// can read; later reads return neutral values, so a handler reads everything, then asks ok().

#include "store/Paging.h"
#include "util/DateTime.h"
#include "util/Geo.h"

#include <httplib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvessa::http {

class Vars {
public:
    explicit Vars(const httplib::Request& req) : req_(req) {}

    bool ok() const { return cause_.empty(); }
    const std::string& cause() const { return cause_; }
    bool has(const std::string& name) const;

    // Text of at most maxChars characters (UTF-8); optional texts may be missing or empty.
    std::string text(const std::string& name, std::size_t maxChars, bool required = true);
    // A positive database id.
    std::int64_t id(const std::string& name);
    // An id, or nullopt when the variable is missing or empty.
    std::optional<std::int64_t> optionalId(const std::string& name);
    // A whole number in [min, max]; fallback when missing and not required.
    int integer(const std::string& name, int min, int max, std::optional<int> fallback = std::nullopt);
    // An 11-digit mobile number.
    std::string phone(const std::string& name);
    // A city id such as "sh".
    std::string cityId(const std::string& name);
    // longitude and latitude; missing or empty reads as 0 (the app sends 0 before it knows).
    util::LngLat position(const std::string& lngName = "longitude", const std::string& latName = "latitude");
    // page (default 1) and rows (default defaultRows, capped at 100).
    store::Paging paging(int defaultRows);
    util::DateTime dateTime(const std::string& name); // needs a time of day
    util::DateTime date(const std::string& name);     // a date, a time of day is ignored

    void fail(std::string cause) {
        if (cause_.empty()) cause_ = std::move(cause);
    }

private:
    std::optional<std::string> raw(const std::string& name, bool required);
    double coordinate(const std::string& name, double limit);

    const httplib::Request& req_;
    std::string cause_;
};

bool validUtf8(const std::string& s);
std::size_t utf8Length(const std::string& s);
// Empty, or nothing but blanks (spaces, tabs, line breaks, no-break and ideographic spaces).
bool onlyBlanks(std::string_view s);

} // namespace orvessa::http
