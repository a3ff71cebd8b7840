/*
 * Turns a payment link answer into an open web view, checking the link before it touches either
 * sprite, so a refusal leaves the page showing.
 */
#include "app/client/PaymentLink.h"

#include "app/Services.h"
#include "app/data/Globe.h"
#include "app/kit/MySprite.h"
#include "app/manager/Records.h"
#include "platform/WebView.h"

namespace app {

bool openPaymentLink(const nlohmann::json& answer, display::Sprite& frame, display::Sprite& page) {
    const auto url = rec::text(answer, "url");
    if (!rec::ok(answer) || url.empty()) {
        MySprite::toastCause(answer, MySprite::NET_FAIL_TEXT);
        return false;
    }
    frame.visible = true;
    page.visible = false;
    auto mask = frame.child<display::DisplayObject>("maskMc");
    const double s = Globe::SCALE_NUM;
    // The mask's measures are scaled for the web view and cut to whole numbers: y 75 at scale 1.5
    // gives 112.
    platform::ScreenRect area{0, static_cast<int>(mask->y * s), static_cast<int>(mask->width() * s),
                              static_cast<int>(mask->height() * s)};
    if (auto* web = services().webView) web->open(Globe::baseAddress() + url, area);
    return true;
}

} // namespace app
