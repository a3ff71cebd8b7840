/*
 * Shows the technician's current order and lets him start and then finish it. init() swaps the
 * order form into a generic list page, hides both buttons and calls load(); loaded() keeps the
 * order and shows the buttons its state permits. Each button sends its own request, and the page
 * changes only once the server has accepted it. When there is no order, or it has just been
 * finished, a toast stays up whose tap leads back.
 */
#include "app/service/ServiceCurrentOrderView.h"

#include "app/AttView.h"
#include "app/data/Globe.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/manager/Api.h"
#include "app/orvessa.h"
#include "app/service/ServiceFormat.h"
#include "artwork/Artwork.h"

namespace app {

ServiceCurrentOrderView::ServiceCurrentOrderView() { name = "ServiceCurrentOrderView"; }
ServiceCurrentOrderView::~ServiceCurrentOrderView() = default;

void ServiceCurrentOrderView::init() {
    clientBol = false;
    page_ = addChild(artwork::make("AllListPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "我的订单");

    // The content takes the place of the list's empty container, so that a field's parent is
    // the scrolled content (the keyboard shift reads its top).
    auto holder = page_->child<display::Sprite>("info");
    content_ = artwork::make("ServiceCurrentOrderPage");
    content_->name = "info";
    content_->y = holder->y;
    // The form goes in at the holder's own index before the holder is removed, so it keeps that
    // place in the drawing order.
    page_->addChildAt(content_, page_->childIndex(holder.get()));
    page_->removeChild(holder);
    auto mask = page_->child<display::DisplayObject>("maskMc");
    scroll_ = std::make_unique<ScrollArea>(mask, content_);
    scroll_->setMaskHeight(Globe::SCREEN_HEIGHT - scroll_->maskTop());
    // A press on an input field focuses it; it never starts a drag.
    scroll_->dragFilter = [](const display::Event& e) {
        const auto* field = dynamic_cast<const display::TextField*>(e.target);
        return !field || !field->isInput();
    };
    scroll_->layout();

    content_->child<display::TextField>("stateTxt")->setText("");
    money2Txt_ = content_->child<display::TextField>("money2Txt");
    // Digits only, as this text is sent unchanged as addMoney; left blank, it is sent as an empty
    // string.
    money2Txt_->setRestrict("0-9");
    money2Txt_->setText("");
    remarkTxt_ = content_->child<display::TextField>("remarkTxt");
    remarkTxt_->setText("");
    btn1_ = content_->child<display::DisplayObject>("btn1");
    btn2_ = content_->child<display::DisplayObject>("btn2");
    // Hidden until an order is loaded. Visibility is also the permission that startOrder() and
    // finishOrder() check.
    btn1_->visible = btn2_->visible = false;
    bindTap(btn1_, [this] { startOrder(); });
    bindTap(btn2_, [this] { finishOrder(); });

    keyboard_.attach();
    for (const auto& field : {money2Txt_, remarkTxt_})
        listenOn(*field, display::EventType::focusOut, [](display::Event&) { KeyboardShift::reset(); });
    load();
}

// Lets go of the two hooks that reach beyond the page: the keyboard shift and the tap on the
// shared toast.
void ServiceCurrentOrderView::addNext() {
    keyboard_.detach();
    toastTap_.reset();
}

void ServiceCurrentOrderView::load() {
    urlLoad(api::orderform_findCurrentOrderform, {{"rows", "20"}, {"tId", Session::technicianId()}},
            &ServiceCurrentOrderView::loaded);
}

void ServiceCurrentOrderView::loaded(const Json& answer) {
    const Json& record = rec::at(answer, "orderform");
    // A refused answer, a missing order and an empty object all end here, with order_ unset and
    // both buttons hidden.
    if (!rec::ok(answer) || !record.is_object() || record.empty()) return stickyToast(NOTHING_TEXT);
    order_ = rec::Order::parse(record);
    // The state may be null; then neither button is offered.
    const auto* state = order_->state;
    btn1_->visible = state && state->technician.start;
    btn2_->visible = state && state->technician.finish;
    // The amount goes to money1Txt, because money2Txt is the input field on this page.
    ServiceFormat::fillOrder(*content_, *order_, "money1Txt");
}

void ServiceCurrentOrderView::startOrder() {
    if (!order_ || !btn1_->visible) return;
    urlLoad(api::orderform_underWay, {{"id", order_->id}},
            [this](const Json& answer) {
                // A refusal leaves the buttons as they were, so the same step can be tried again.
                if (!rec::ok(answer)) return toastCause(answer);
                toast(STARTED_TEXT);
                // The buttons are switched here without loading the order again; from now on only
                // finishOrder() passes its check.
                btn1_->visible = false;
                btn2_->visible = true;
            },
            {}, {.control = btn1_.get()});
}

void ServiceCurrentOrderView::finishOrder() {
    if (!order_ || !btn2_->visible) return;
    urlLoad(api::orderform_finishOrderform,
            {{"id", order_->id}, {"tId", Session::technicianId()}, {"addMoney", money2Txt_->text()}},
            [this](const Json& answer) {
                if (!rec::ok(answer)) return toastCause(answer);
                // Finished: no second finish.
                btn2_->visible = false;
                stickyToast(FINISHED_TEXT);
            },
            {}, {.control = btn2_.get()});
}

void ServiceCurrentOrderView::stickyToast(const std::string& text) {
    auto& att = orvessa::myAtt;
    if (!att) return;
    att->showAtt(text, false);
    // The toast object is shared by the app. Dropping the subscription on the first tap keeps a
    // later toast's tap from sending this page back as well.
    toastTap_ = att->listen(display::EventType::tap, [this](display::Event&) {
        // The toast closes itself on its tap.
        toastTap_.reset();
        orvessa::pushBackEvent(Globe::BACK_TOUCHED);
    });
}

} // namespace app
