/*
 * Turns a technician's data into the texts, hearts and panel sizes of the technician pages.
 */
#include "app/client/main/service/ServiceText.h"

#include <algorithm>
#include <cmath>

#include "display/Clip.h"
#include "display/TextField.h"

namespace app::service {

std::string distanceText(double metres) {
    // Written as a negation so that NaN becomes 0 too, along with negative values.
    if (!(metres >= 0)) metres = 0;
    if (metres < 1000) return std::to_string(static_cast<long long>(std::floor(metres))) + " m";
    if (metres < 100000) {
        // Whole tenths of a kilometre: 1250 gives 12 and "1.2 km", 2040 gives 20 and "2 km".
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

double showProfile(display::Sprite& info, const rec::Technician& t) {
    info.child<display::TextField>("juliTxt")->setText("距我 " + distanceText(t.distance.value_or(0)));
    info.child<display::TextField>("orderTimeTxt")->setText("累计接单：" + rec::numberText(t.orderCount) + "次");
    info.child<display::TextField>("nameTxt")->setText(t.name);
    auto det = info.child<display::TextField>("detTxt");
    det->setText(t.introduce.empty() ? "暂无简介" : t.introduce);
    // The text must be set before this, as the height comes from its line count: 3 lines give 108,
    // and the least is 34.
    det->setBoxSize(det->boxWidth(), std::max(1, det->numLines()) * 37 - 3);
    const double bottom = det->y + det->boxHeight() + 24;
    auto introBg = info.child<display::DisplayObject>("introBg");
    introBg->setHeight(bottom - introBg->y);
    return bottom;
}

} // namespace app::service
