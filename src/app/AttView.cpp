#include "app/AttView.h"

#include <algorithm>

#include "app/Services.h"
#include "app/data/Globe.h"
#include "artwork/Artwork.h"

namespace app {

AttView::AttView() {
    name = "myAtt";
    myPage = addChild(artwork::make("AttPage"));
    myPage->name = "myPage";
    conTxt_ = myPage->child<display::TextField>("conTxt");
    // No drag filter here: any tap on the toast hides it.
    addListener(display::EventType::tap, [this](display::Event&) { changeVisible(false); });
}

AttView::~AttView() {
    if (hideTimer_ && services().loop) services().loop->cancel(hideTimer_);
}

void AttView::showAtt(const std::string& text, bool autoHide) {
    if (visible) return;
    visible = true;
    // Centred, but never above TOP_MIN: the input rows and buttons of the sign-in pages lie
    // above it, and a notice about a field must not hide the field, nor take the next tap.
    myPage->y = std::max(TOP_MIN, (static_cast<double>(Globe::SCREEN_HEIGHT) - HEIGHT) / 2);
    conTxt_->setText(text);
    if (autoHide)
        hideTimer_ = services().loop->setTimeout(HIDE_MS, [this] {
            hideTimer_ = 0;
            changeVisible(false);
        });
}

void AttView::changeVisible(bool show) {
    visible = show;
    if (!show && hideTimer_) {
        services().loop->cancel(hideTimer_);
        hideTimer_ = 0;
    }
}

std::string AttView::text() const { return visible ? conTxt_->text() : std::string(); }

} // namespace app
