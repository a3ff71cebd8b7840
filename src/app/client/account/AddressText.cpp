/*
 * Joins city, district and detail into one address text and splits such a text again. Both
 * directions rest on the first two plain blanks being separators, so composing strips blanks from
 * city and district while the detail keeps its own. Parsing cuts off the city and district marks,
 * and composing puts them back.
 */
#include "app/client/account/AddressText.h"

namespace app::address {

namespace {

constexpr std::string_view kCity = "市";
constexpr std::string_view kDistrict = "区";
constexpr std::string_view kWideBlank = "\u3000";

std::string withoutBlanks(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (s.substr(i, kWideBlank.size()) == kWideBlank) {
            i += kWideBlank.size();
        } else if (s[i] == ' ' || s[i] == '\t') {
            ++i;
        } else {
            out += s[i++];
        }
    }
    return out;
}

std::string upTo(std::string_view s, std::string_view mark) { return std::string(s.substr(0, s.find(mark))); }

} // namespace

std::string compose(std::string_view city, std::string_view district, std::string_view detail) {
    std::string text = upTo(withoutBlanks(city), kCity) + std::string(kCity) + " ";
    const std::string d = withoutBlanks(district);
    // An empty district still leaves its blank: "上海", "" and "1号" give "上海市  1号", whose two
    // adjacent blanks read back as an empty district.
    text += d.empty() ? std::string(" ") : upTo(d, kDistrict) + std::string(kDistrict) + " ";
    return text + std::string(detail);
}

AddressParts parse(std::string_view text) {
    const auto first = text.find(' ');
    const auto second = first == std::string_view::npos ? first : text.find(' ', first + 1);
    if (second == std::string_view::npos) return {"", "", std::string(text)};
    return {upTo(text.substr(0, first), kCity), upTo(text.substr(first + 1, second - first - 1), kDistrict),
            std::string(text.substr(second + 1))};
}

} // namespace app::address
