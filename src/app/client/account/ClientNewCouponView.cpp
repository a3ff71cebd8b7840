/*
 * Sends a typed coupon code with the customer's id. An accepted code announces COUPON_REFRESH and
 * goes back one page; a refused one shows a toast and leaves the page open for another try.
 */
#include "app/client/account/ClientNewCouponView.h"

#include "app/client/ClientMain.h"
#include "app/client/main/BookingPages.h"
#include "app/client/main/MainCouponView.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/manager/Records.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"

namespace app {

ClientNewCouponView::ClientNewCouponView() { name = "ClientNewCouponView"; }

void ClientNewCouponView::init() {
    page_ = addChild(artwork::make("NewCouponPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "添加优惠券");
    codeTxt_ = page_->child<display::TextField>("codeTxt");
    // Kept as a member because add() asks it whether the field still counts as blank.
    hint_ = Placeholder::bind(*this, codeTxt_, HINT_TEXT);
    btn1_ = page_->child<display::DisplayObject>("btn1");
    bindTap(btn1_, [this] { add(); });
}

void ClientNewCouponView::add() {
    // An untouched field would send its hint as a code.
    if (hint_.blank()) return toast(NO_CODE_TEXT);
    urlLoad(api::customer_addCoupons, {{"id", Session::customerId()}, {"couponsCode", codeTxt_->text()}},
            [this](const Json& answer) {
                if (!rec::ok(answer)) return toastCause(answer, REFUSED_TEXT);
                toast(ADDED_TEXT);
                // Sent only after the server took the code; ClientCouponView answers it by
                // reloading its usable list.
                orvessa::pushBackEvent(Globe::COUPON_REFRESH);
                leave();
            },
            {}, {.control = btn1_.get()});
}

// Without a stack there is no page to return to, and nothing happens.
void ClientNewCouponView::leave() {
    if (auto s = stack()) s->back(*this);
}

} // namespace app
