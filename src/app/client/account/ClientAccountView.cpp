/*
 * Builds the account tab's root page and keeps its name, balance and head in step with the
 * session. init only sets up fields and listeners; loginFn fills them and starts the head
 * download, then headLoadCom stores the fitted picture in Globe::HEAD_BMD and pushes the event on
 * which the listening pages show the head again. logoutFn empties the page. Taps on the entries go
 * through open to the tab that hosts this page.
 */
#include "app/client/account/ClientAccountView.h"

#include "app/AllPages.h"
#include "app/client/ClientAccount.h"
#include "app/client/account/HeadHolder.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/manager/BalanceEvent.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"
#include "display/Bitmap.h"
#include "platform/HeadPhoto.h"

namespace app {

ClientAccountView::ClientAccountView() { name = "ClientAccountView"; }

void ClientAccountView::init() {
    // The bottom of the account tab's stack: it stands in place and has nowhere to go back to.
    inNum = 0;
    backable = false;
    page_ = addChild(artwork::make("ClientAccountPage"));
    page_->name = "myPage";
    TitleBar::Options bar;
    bar.back = false;
    TitleBar::bind(*this, *page_, "账户", bar);
    nameTxt_ = page_->child<display::TextField>("nameTxt");
    moneyTxt_ = page_->child<display::TextField>("moneyTxt");
    headMc_ = page_->child<display::Sprite>("headMc");
    unlogMc_ = page_->child<display::DisplayObject>("unlogMc");

    // Logged out, a tap anywhere asks for the login; logged in, each entry opens its page.
    listenOn(*this, display::EventType::tap, [](display::Event&) {
        if (!Session::loggedIn()) AllPages::addLogin();
    });
    // The artwork numbers its buttons from btn1 to btn5 while the array starts at 0, so n goes to
    // open and n - 1 is the slot.
    for (int n = 1; n <= static_cast<int>(btns_.size()); ++n) {
        btns_[static_cast<std::size_t>(n - 1)] = page_->child<display::DisplayObject>("btn" + std::to_string(n));
        bindTap(btns_[static_cast<std::size_t>(n - 1)], [this, n] {
            if (Session::loggedIn()) open(n);
        });
    }

    listenRoot(Globe::INFO_CHANGE_COM, [this](display::Event&) { nameTxt_->setText(Session::customer().shownName()); });
    listenRoot(BalanceEvent::AddBalance, [this](display::Event&) {
        if (Session::loggedIn()) moneyTxt_->setText(BalanceEvent::of(Session::customer().balance));
    });
    // This event carries an amount, not a new balance, so the result is worked out from the text
    // on show. After a logout that text is empty, hence the guard.
    listenRoot(BalanceEvent::MinBalance, [this](display::Event& e) {
        if (Session::loggedIn())
            moneyTxt_->setText(BalanceEvent::after(moneyTxt_->text(), static_cast<BalanceEvent&>(e).num));
    });
    listenRoot(Globe::HEAD_REFRESH, [this](display::Event&) { head::show(*headMc_, head::SIDE); });
    listenRoot(Globe::HEAD_CLEAR, [this](display::Event&) { head::show(*headMc_, head::SIDE); });
    // Nothing is loaded: the page fills at login.
}

ClientAccount* ClientAccountView::host() const { return stack() ? stack()->host<ClientAccount>() : nullptr; }

// Does nothing while the page has no hosting tab. Entry 1 passes the balance as text, so the
// balance page starts with the figure shown here.
void ClientAccountView::open(int entry) {
    auto* tab = host();
    if (!tab) return;
    switch (entry) {
        case 1:
            tab->addBalance(moneyTxt_->text());
            break;
        case 2:
            tab->addAddress();
            break;
        case 3:
            tab->addInfo();
            break;
        case 4:
            tab->addCoupon();
            break;
        case 5:
            tab->addCollect();
            break;
    }
}

void ClientAccountView::loginFn() {
    const auto customer = Session::customer();
    unlogMc_->visible = false;
    nameTxt_->setText(customer.shownName());
    moneyTxt_->setText(BalanceEvent::of(customer.balance));
    // The head of whoever was logged in before never stays.
    head_.cancel();
    // Dropped only after the cancel above, so that a late download for the previous customer
    // cannot fill it again.
    Globe::HEAD_BMD.reset();
    head::show(*headMc_, head::SIDE);
    if (!customer.photo.empty())
        head_ = picLoad(customer.photo, [this](const display::BitmapPtr& b) { headLoadCom(b); });
}

// A download without a picture changes nothing: the head stays as loginFn drew it.
void ClientAccountView::headLoadCom(const display::BitmapPtr& picture) {
    if (!picture || !picture->picture()) return;
    // The server keeps heads larger than the app shows them: fitted, not cut to a corner.
    Globe::HEAD_BMD = platform::centreSquare(*picture->picture(), head::SIDE);
    orvessa::pushBackEvent(Globe::HEAD_REFRESH);
}

void ClientAccountView::logoutFn() {
    // Cancelled first, since a head arriving after the logout would be stored and announced to the
    // other pages.
    head_.cancel();
    nameTxt_->setText("");
    moneyTxt_->setText("");
    unlogMc_->visible = true;
    Globe::HEAD_BMD.reset();
    head::show(*headMc_, head::SIDE);
}

} // namespace app
