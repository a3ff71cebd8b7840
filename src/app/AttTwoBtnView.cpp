/*
 * Shows a question with two buttons and reports the answer as an event pushed through orvessa, so
 * the asker listens there and gets no return value. showAtt fills in the texts and makes the view
 * visible; one tap listener serves both buttons.
 */
#include "app/AttTwoBtnView.h"

#include "app/data/Globe.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"

namespace app {

AttTwoBtnView::AttTwoBtnView() {
    name = "myTwoBtnAtt";
    myPage = addChild(artwork::make("TwoBtnAttPage"));
    myPage->name = "myPage";
    titleTxt_ = myPage->child<display::TextField>("titleTxt");
    canTxt_ = myPage->child<display::TextField>("canTxt");
    comTxt_ = myPage->child<display::TextField>("comTxt");
    auto canBtn = myPage->child<display::DisplayObject>("canBtn");
    auto comBtn = myPage->child<display::DisplayObject>("comBtn");
    addListener(display::EventType::tap, [this, canBtn, comBtn](display::Event& e) {
        if (isDrag()) return;
        // The tap may land on something inside a button, so the parents are searched up to this
        // view.
        for (auto* t = e.target; t && t != this; t = t->parent()) {
            if (t == canBtn.get()) {
                // Cancel hides the view before reporting; confirm only reports and leaves it
                // visible.
                changeVisible(false);
                orvessa::pushBackEvent(Globe::TWO_ATT_CAN);
                return;
            }
            if (t == comBtn.get()) {
                orvessa::pushBackEvent(Globe::TWO_ATT_COM);
                return;
            }
        }
    });
}

void AttTwoBtnView::showAtt(const std::string& question, const std::string& cancelLabel,
                            const std::string& confirmLabel) {
    // While a question is showing, a further call is dropped and the first texts stay.
    if (visible) return;
    titleTxt_->setText(question);
    comTxt_->setText(confirmLabel);
    canTxt_->setText(cancelLabel);
    myPage->y = (static_cast<double>(Globe::SCREEN_HEIGHT) - 300) / 2;
    visible = true;
}

} // namespace app
