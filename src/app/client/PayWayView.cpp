#include "app/client/PayWayView.h"

#include <cstdlib>

#include "app/Services.h"
#include "app/client/PaymentLink.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/TitleBar.h"
#include "app/manager/BalanceEvent.h"
#include "app/manager/Records.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"
#include "platform/WebView.h"

namespace app {

namespace {

constexpr double SHEET_HEIGHT = 700;

} // namespace

PayWayView::PayWayView(std::string orderId, std::string state, std::string money, std::string tId)
    : orderId_(std::move(orderId)), state_(std::move(state)), money_(std::move(money)), tId_(std::move(tId)) {
    name = "PayWayView";
    // A sheet, not a page: it stands at once, hears the back key itself and fades when it goes.
    inNum = 0;
    outNum = 0;
    backable = false;
    clientBol = false;
}

PayWayView::~PayWayView() = default;

std::shared_ptr<PayWayView> PayWayView::open(std::string orderId, std::string state, std::string money,
                                             std::string tId) {
    auto sheet = std::make_shared<PayWayView>(std::move(orderId), std::move(state), std::move(money), std::move(tId));
    if (orvessa::myTop) orvessa::myTop->addChild(sheet);
    return sheet;
}

void PayWayView::init() {
    const double screen = Globe::SCREEN_HEIGHT;
    page_ = addChild(artwork::make("PayWayPage"));
    page_->name = "myPage";
    page_->child<display::DisplayObject>("dimMc")->setHeight(screen);
    sheet_ = page_->child<display::Sprite>("sheetMc");
    sheet_->y = screen - SHEET_HEIGHT;
    signMc_ = sheet_->child<display::DisplayObject>("signMc");
    comBtn_ = sheet_->child<display::DisplayObject>("comBtn");
    canBtn_ = sheet_->child<display::DisplayObject>("canBtn");

    frame_ = addChild(artwork::make("AllListPage"));
    frame_->name = "payFrame";
    TitleBar::bind(*this, *frame_, "");
    auto mask = frame_->child<display::DisplayObject>("maskMc");
    mask->setHeight(screen - mask->y);
    frame_->visible = false;

    // Nothing on the sheet answers once it closed or while a balance payment is on its way.
    auto whileOpen = [this](std::function<void()> fn) {
        return [this, fn = std::move(fn)] {
            if (!closed_ && !balance_.pending()) fn();
        };
    };
    bindTap(canBtn_, whileOpen([this] { close(); }));
    bindTap(comBtn_, whileOpen([this] { confirm(); }));
    for (int n = 1; n <= 3; ++n) {
        auto way = sheet_->child<display::DisplayObject>("payWay" + std::to_string(n));
        bindTap(way, whileOpen([this, n, way] {
                    curWay_ = std::to_string(n);
                    signMc_->y = way->y;
                }));
    }
    listenRoot(Globe::BACK_TOUCHED, [this](display::Event&) {
        // A balance payment on its way must be heard out, or the balance shown would miss it.
        if (!balance_.pending()) close();
    });
}

void PayWayView::confirm() {
    if (curWay_ == "1") {
        // The browser the page opens in has no session: the link, with its one-time token, is
        // asked for under the app's, from the server this order was booked on.
        urlLoad(api::orderform_alipayLink, {{"id", orderId_}},
                [this](const Json& answer) { openPaymentLink(answer, *frame_, *page_); }, {},
                {.control = comBtn_.get()});
    } else if (curWay_ == "2") {
        if (state_ == "1") {
            balance_ = urlLoad(api::orderform_beforeStart, {{"id", orderId_}},
                               [this](const Json& answer) {
                                   if (rec::ok(answer)) return paid();
                                   toast(NO_BALANCE_TEXT);
                               },
                               {}, {.control = comBtn_.get()});
        } else if (state_ == "3") {
            balance_ = urlLoad(api::orderform_obligationToFinish, {{"id", orderId_}, {"tId", tId_}},
                               [this](const Json& answer) {
                                   if (!rec::ok(answer)) return toastCause(answer);
                                   paid();
                               },
                               {}, {.control = comBtn_.get()});
        }
    } else {
        toast(NO_CASH_TEXT);
    }
}

void PayWayView::paid() {
    // The exact amount: cutting the fen off would leave the balance shown wrong.
    BalanceEvent event(BalanceEvent::MinBalance, std::strtod(money_.c_str(), nullptr));
    orvessa::pushEvent(event);
    toast(PAID_TEXT);
    close();
}

void PayWayView::close() {
    if (closed_) return;
    closed_ = true;
    if (frame_->visible)
        if (auto* web = services().webView) web->close();
    // The sheet stops hearing the back key before it tells anyone, so a listener that raises
    // the back key cannot close it twice.
    clearFn();
    CheckStateEvent check(orderId_);
    orvessa::pushEvent(check);
    orvessa::pushBackEvent(Globe::ORDER_REFRESH);
    // Off the top layer at once: the pages beneath take the back key again.
    removeSelf();
}

} // namespace app
