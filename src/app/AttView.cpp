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
    // Notices begin with a line break by custom; drawn, it would push the second line out of
    // the box. The box shows the lines centred, and text() still gives the notice as asked.
    text_ = text;
    conTxt_->setText(text.substr(std::min(text.size(), text.find_first_not_of("\r\n"))));
    conTxt_->y = std::max(0.0, (HEIGHT - std::min(conTxt_->boxHeight(), conTxt_->textHeight())) / 2);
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

std::string AttView::text() const { return visible ? text_ : std::string(); }

} // namespace app
