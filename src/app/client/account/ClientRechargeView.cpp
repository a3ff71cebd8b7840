#include "app/client/account/ClientRechargeView.h"

#include "app/Services.h"
#include "app/client/PaymentLink.h"
#include "app/client/account/BalanceRefresh.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/manager/BalanceEvent.h"
#include "app/manager/Records.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"
#include "platform/WebView.h"
#include "wire/Limits.h"

namespace app {

ClientRechargeView::ClientRechargeView() { name = "ClientRechargeView"; }

void ClientRechargeView::init() {
    page_ = addChild(artwork::make("RechargePage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "充值");
    moneyTxt_ = page_->child<display::TextField>("moneyTxt");
    hint_ = Placeholder::bind(*this, moneyTxt_, HINT_TEXT);
    btn1_ = page_->child<display::DisplayObject>("btn1");
    bindTap(btn1_, [this] { recharge(); });

    // The payment page's frame: its back button is the back key too.
    frame_ = addChild(artwork::make("AllListPage"));
    frame_->name = "payFrame";
    TitleBar::bind(*this, *frame_, "");
    auto mask = frame_->child<display::DisplayObject>("maskMc");
    mask->setHeight(Globe::SCREEN_HEIGHT - mask->y);
    frame_->visible = false;
}

bool ClientRechargeView::paying() const { return frame_ && frame_->visible; }

ClientRechargeView::Amount ClientRechargeView::readAmount(const std::string& typed) {
    // Blanks around the amount fall away; one inside it makes it no amount.
    const auto first = typed.find_first_not_of(' ');
    const std::string text =
        first == std::string::npos ? "" : typed.substr(first, typed.find_last_not_of(' ') - first + 1);
    const auto check = wire::checkRecharge(text);
    switch (check.fault) {
        case wire::RechargeFault::none:
            return {rec::Money{check.fen}.text(), {}};
        case wire::RechargeFault::tooManyDecimals:
        case wire::RechargeFault::tooLarge:
            return {{}, std::string("\r") + wire::rechargeCause(check.fault) + "！"};
        default:
            return {{}, BAD_AMOUNT_TEXT};
    }
}

void ClientRechargeView::recharge() {
    if (paying()) return;
    if (moneyTxt_->text() == HINT_TEXT) return toast(NO_AMOUNT_TEXT);
    const auto amount = readAmount(moneyTxt_->text());
    if (!amount.refusal.empty()) return toast(amount.refusal);
    // The system browser the page opens in has no session: the link, with its one-time token,
    // is asked for under the app's.
    urlLoad(api::orderform_alipayLink, {{"cId", Session::customerId()}, {"money", amount.money}},
            [this](const Json& answer) { openPaymentLink(answer, *frame_, *page_); }, {}, {.control = btn1_.get()});
}

void ClientRechargeView::backClick() {
    if (!paying()) return MySprite::backClick();
    auto s = stack();
    if (!s || !s->shown() || s->topPage().get() != this) return;
    refresh();
}

void ClientRechargeView::refresh() {
    // One refresh at a time: a second back while it runs waits for it. Refused or failed, the
    // old balance stays and the customer is not kept on the payment page.
    if (refresh_.pending()) return;
    if (Globe::CUR_ACCOUNT.empty() || Globe::CUR_PASSWORD.empty()) return leave();
    refresh_ = refreshBalance(*this, [this] { leave(); });
}

void ClientRechargeView::leave() {
    if (auto* web = services().webView; web && web->isOpen()) web->close();
    if (auto s = stack()) s->back(*this);
}

} // namespace app
