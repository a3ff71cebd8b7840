#include "app/client/main/service/ServiceText.h"

#include <cmath>

#include "display/Clip.h"

namespace app::service {

std::string distanceText(double metres) {
    if (!(metres >= 0)) metres = 0;
    if (metres < 1000) return std::to_string(static_cast<long long>(std::floor(metres))) + " m";
    if (metres < 100000) {
        const auto tenths = static_cast<long long>(std::floor(metres / 100));
        std::string km = std::to_string(tenths / 10);
        if (tenths % 10 != 0) km += "." + std::to_string(tenths % 10);
        return km + " km";
    }
    return "100+ km";
}

void fillHearts(const display::Sprite& holder, int filled) {
    for (int i = 0; i < 5; ++i)
        if (auto heart = holder.childOrNull<display::Clip>("heart" + std::to_string(i)))
            heart->gotoAndStop(i < filled ? 3 : 1);
}

} // namespace app::service
