/*
 * Shows the balance handed over by the account page and offers the recharge and the logout. The
 * given text stands until a balance event comes: one kind reads the customer's balance again, the
 * other works from the figure on show and the event's amount. logout calls logOut first, then has
 * the shell and the head listeners clear what they show.
 */
#include "app/client/account/ClientBalanceView.h"

#include "app/AllPages.h"
#include "app/client/ClientAccount.h"
#include "app/client/Cmain.h"
#include "app/client/account/HeadHolder.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/login/Logout.h"
#include "app/manager/BalanceEvent.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"

namespace app {

ClientBalanceView::ClientBalanceView(std::string balanceText) : balance_(std::move(balanceText)) {
    name = "ClientBalanceView";
}

void ClientBalanceView::init() {
    page_ = addChild(artwork::make("ClientBalancePage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "账户余额");
    page_->child<display::TextField>("nameTxt")->setText(Session::customer().shownName());
    moneyTxt_ = page_->child<display::TextField>("moneyTxt");
    moneyTxt_->setText(balance_);
    headMc_ = page_->child<display::Sprite>("headMc");
    head::show(*headMc_, head::SIDE);

    bindTap(page_->child<display::DisplayObject>("btn1"), [this] { logout(); });
    bindTap(page_->child<display::DisplayObject>("btn2"), [this] {
        // The account tab that hosts this page opens the recharge page; without a stack or such a
        // host the tap does nothing.
        if (auto s = stack())
            if (auto* tab = s->host<ClientAccount>()) tab->addRecharge();
    });
    listenRoot(BalanceEvent::AddBalance,
               [this](display::Event&) { moneyTxt_->setText(BalanceEvent::of(Session::customer().balance)); });
    listenRoot(BalanceEvent::MinBalance, [this](display::Event& e) {
        moneyTxt_->setText(BalanceEvent::after(moneyTxt_->text(), static_cast<BalanceEvent&>(e).num));
    });
    listenRoot(Globe::HEAD_REFRESH, [this](display::Event&) { head::show(*headMc_, head::SIDE); });
}

void ClientBalanceView::logout() {
    // The server ends the session even though this page goes at once; without an answer the
    // customer is logged out here all the same.
    logOut(*this);
    // The shell is locked for the call. When it is gone or is not a Cmain, this step is skipped
    // and the head event still goes out.
    if (auto shell = std::dynamic_pointer_cast<Cmain>(AllPages::myCView.lock())) shell->logoutFn();
    orvessa::pushBackEvent(Globe::HEAD_CLEAR);
}

} // namespace app
