/*
 * Turns the loosely typed fields of a technician's record into numbers, a distance text and hearts
 * for the booking pages.
 */
#include "app/client/main/service/ServiceText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/manager/Records.h"
#include "display/Clip.h"

namespace app::service {

// A text must be a number to its last character: "12.5" gives 12.5, "12 km" gives 0. from_chars
// also reads "inf" and "nan", which isfinite turns into 0, so sorting by these values stays well
// defined.
double number(const nlohmann::json& record, std::string_view path) {
    const auto& v = rec::at(record, path);
    if (v.is_number()) return v.get<double>();
    if (!v.is_string()) return 0;
    const auto& s = v.get_ref<const std::string&>();
    double out = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out) ? out : 0;
}

std::string distanceText(double metres) {
    // Written this way round to catch NaN as well as negative values.
    if (!(metres >= 0)) metres = 0;
    if (metres < 1000) return std::to_string(static_cast<long long>(std::floor(metres))) + " m";
    if (metres < 100000) {
        // 1234 gives 12 tenths and "1.2 km"; 1050 gives 10 and "1 km".
        const auto tenths = static_cast<long long>(std::floor(metres / 100));
        std::string km = std::to_string(tenths / 10);
        if (tenths % 10 != 0) km += "." + std::to_string(tenths % 10);
        return km + " km";
    }
    return "100+ km";
}

void showHearts(const display::Sprite& holder, const nlohmann::json& technician) {
    // Clamped before the cast: a level past int's range would be undefined.
    fillHearts(holder, static_cast<int>(std::clamp(number(technician, "starLevel"), 0.0, 5.0)));
}

// Hearts that holder lacks are skipped.
void fillHearts(const display::Sprite& holder, int filled) {
    for (int i = 0; i < 5; ++i)
        if (auto heart = holder.childOrNull<display::Clip>("heart" + std::to_string(i)))
            heart->gotoAndStop(i < filled ? 3 : 1);
}

} // namespace app::service
