#include "app/client/order/ClientOrderDetView.h"

#include <algorithm>
#include <cstdlib>

#include "app/AttTwoBtnView.h"
#include "app/client/PayWayView.h"
#include "app/client/account/BalanceRefresh.h"
#include "app/client/main/BookingPages.h"
#include "app/client/order/ClientOrderRecordView.h"
#include "app/client/order/OrderTools.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/Session.h"
#include "app/kit/TextChain.h"
#include "app/kit/TitleBar.h"
#include "app/orvessa.h"
#include "app/records/Records.h"
#include "artwork/Artwork.h"
#include "display/Tween.h"
#include "wire/SmsTemplates.h"

namespace app {

namespace {

constexpr display::Color GREEN = 0xFF0ABB64;
constexpr display::Color GREY = 0xFF999999;
// btn3 stands this far above the tab bar, and the window ends as far above btn3.
constexpr double BTN3_GAP = 20;
// Two gaps of 20: one between the tab bar and btn3, one between btn3 and the window.
constexpr double BTN3_MARGIN = 40;

/// An amount as the detail shows and pays it: "0" when the order has none.
std::string amountOrZero(const std::optional<rec::Money>& amount) { return amount ? amount->text() : "0"; }

} // namespace

// The tab serves only the first display, until the order's own state is known.
ClientOrderDetView::ClientOrderDetView(std::string orderId, std::string tab)
    : orderId_(std::move(orderId)), tab_(std::move(tab)) {
    name = "ClientOrderDetView";
}

ClientOrderDetView::~ClientOrderDetView() = default;

// ---- the tables ----

ClientOrderDetView::Actions ClientOrderDetView::tabActions(std::string_view tab) {
    // A first guess from the list tab, so that the page has its buttons before the order is read;
    // stateActions then replaces it.
    if (tab == "1") return {.pay = true, .cancelUnpaid = true, .height = TWO_ACTIONS_HEIGHT};
    if (tab == "2") return {.cancelPaid = true, .height = ONE_ACTION_HEIGHT};
    // A finished order offers its review until the check finds one.
    if (tab == "4") return {.review = true, .height = PLAIN_HEIGHT};
    return {};
}

ClientOrderDetView::Actions ClientOrderDetView::stateActions(const rec::Order& order) {
    const auto* row = order.state;
    // A code this app does not know: nothing to do.
    if (!row) return {};
    // An order on call without its technician has nothing to pay yet: cancelling alone stands
    // where paying would (btn2 is that control whether paid or not).
    if (row->state == rec::OrderState::unpaid && !order.assigned())
        return {.cancelPaid = true, .height = ONE_ACTION_HEIGHT};
    const auto& a = row->actions;
    const int shown = a.pay + a.cancelUnpaid + a.cancelPaid + a.payExtra + a.review;
    return {.pay = a.pay,
            .cancelUnpaid = a.cancelUnpaid,
            .cancelPaid = a.cancelPaid,
            .payExtra = a.payExtra,
            .review = a.review,
            .height = shown == 2   ? TWO_ACTIONS_HEIGHT
                      : shown == 1 ? ONE_ACTION_HEIGHT
                                   : PLAIN_HEIGHT};
}

// ---- opening ----

void ClientOrderDetView::init() {
    page_ = addChild(artwork::make("ClientOrderDetPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, TITLE);
    info_ = page_->child<display::Sprite>("info");
    backMc_ = info_->child<display::DisplayObject>("backMc");
    stateTxt_ = info_->child<display::TextField>("stateTxt");
    nameTxt_ = info_->child<display::TextField>("nameTxt");
    serTxt_ = info_->child<display::TextField>("serTxt");
    proTxt_ = info_->child<display::TextField>("proTxt");
    moneyTxt_ = info_->child<display::TextField>("moneyTxt");
    dateTxt_ = info_->child<display::TextField>("dateTxt");
    money2Txt_ = info_->child<display::TextField>("money2Txt");
    money3Txt_ = info_->child<display::TextField>("money3Txt");
    youhuiTxt_ = info_->child<display::TextField>("youhuiTxt");
    addressTxt_ = info_->child<display::TextField>("addressTxt");
    remarktxt_ = info_->child<display::TextField>("remarktxt");
    btn1_ = info_->child<display::DisplayObject>("btn1");
    btn2_ = info_->child<display::DisplayObject>("btn2");
    btn4_ = info_->child<display::DisplayObject>("btn4");
    btn5_ = info_->child<display::DisplayObject>("btn5");
    btn3_ = page_->child<display::DisplayObject>("btn3");
    shareBtn_ = page_->child<display::DisplayObject>("shareBtn");
    drawnStateColor_ = stateTxt_->format().color;

    scroll_ = booking::listAboveTabBar(*page_);
    tools_ = std::make_unique<OrderTools>(*this, *info_, [this] { loadOrder(false); });
    btn3_->y = Globe::SCREEN_HEIGHT - booking::tabBarHeight() - btn3_->height() - BTN3_GAP;
    shareBtn_->visible = false;
    // The paid order's cancel and the additional amount take the pay button's place.
    btn2_->y = btn1_->y;
    btn5_->y = btn1_->y;

    const auto tabStates = rec::orderTabStates(std::atoi(tab_.c_str()));
    showState(tabStates.empty() ? std::string_view() : tabStates.front());
    showActions(tabActions(tab_));

    listenOn(*this, display::EventType::tap, [this](display::Event& e) { onTap(e); });
    listenRoot(Globe::CHECK_STATE, [this](display::Event& e) { checkState(e); });
    loadOrder(false);
}

void ClientOrderDetView::showState(std::string_view state) {
    shownState_ = std::string(state);
    stateTxt_->setText(std::string(rec::orderStateText(state)));
    const auto* row = rec::orderState(state);
    const auto tone = row ? row->tone : rec::StateTone::green;
    stateTxt_->setColor(tone == rec::StateTone::drawn ? drawnStateColor_ : tone == rec::StateTone::grey ? GREY : GREEN);
}

void ClientOrderDetView::showActions(const Actions& a) {
    btn1_->visible = a.pay;
    btn4_->visible = a.cancelUnpaid;
    btn2_->visible = a.cancelPaid;
    btn5_->visible = a.payExtra;
    // reviewed_ stays set once a review was found, so reading the order again does not bring the
    // button back.
    btn3_->visible = a.review && !reviewed_;
    backMc_->setHeight(a.height);
    // Comes last because the window's height depends on whether btn3 is visible.
    fitMask();
}

void ClientOrderDetView::fitMask() {
    // With a screen of 1136, a tab bar of 100 and a btn3 of 80, btn3 stands at 936 and the window
    // ends at 1136 - 100 - 120 = 916, 20 above it. Without btn3 it ends at the tab bar.
    double h = Globe::SCREEN_HEIGHT - booking::tabBarHeight() - scroll_->maskTop();
    if (btn3_->visible) h -= btn3_->height() + BTN3_MARGIN;
    scroll_->setMaskHeight(h);
}

// ---- the order ----

void ClientOrderDetView::loadOrder(bool afterPayment) {
    // afterPayment travels with the request, so the answer knows why it was asked for.
    urlLoad(api::orderform_findById, {{"id", orderId_}},
            [this, afterPayment](const Json& answer) { orderUrlCom(answer, afterPayment); });
}

void ClientOrderDetView::orderUrlCom(const Json& answer, bool afterPayment) {
    if (!rec::ok(answer)) return;
    const Json& record = rec::at(answer, "orderform");
    // An answer that carries no order says nothing about it.
    if (!record.is_object()) return;
    order_ = rec::Order::parse(record);
    if (!cancelled_) showState(order_.stateCode);
    // An answer read before a cancellation went through must not bring its actions back.
    showActions(cancelled_ ? Actions{} : stateActions(order_));
    // The move takes the row below the state's one action.
    if (!cancelled_ && tools_->show(order_)) backMc_->setHeight(TWO_ACTIONS_HEIGHT);
    scroll_->settleInside();
    fillFields(order_);
    if (order_.is(rec::OrderState::notStarted) && afterPayment && !bookedTextsSent_) sendBookedTexts();
    if (order_.is(rec::OrderState::finished)) loadScore();
}

void ClientOrderDetView::fillFields(const rec::Order& order) {
    technicianId_ = order.technician ? order.technician->id : std::string();
    money_ = amountOrZero(order.amount);
    addMoney_ = amountOrZero(order.additional);

    nameTxt_->setText(order.name);
    serTxt_->setText(order.technician ? order.technician->name : std::string());
    if (order.project) {
        proTxt_->setText(order.projectName + "/" + order.project->minutes + "min");
        moneyTxt_->setText("￥ " + order.project->priceText);
    }
    // An order on call has no start until its technician is assigned; its time is when it was placed.
    const auto time = order.assigned() ? order.start : std::string();
    dateTxt_->setText(time.empty() ? std::string() : rec::startText(time));
    money2Txt_->setText("￥ " + money_);
    money3Txt_->setText("￥ " + addMoney_);
    youhuiTxt_->setText(order.coupon ? order.coupon->label() : std::string());
    addressTxt_->setText(order.addr);
    if (order.remark) remarktxt_->setText(*order.remark);
}

void ClientOrderDetView::loadScore() {
    urlLoad(api::comment_findCommentByOrderformId, {{"orderformId", orderId_}}, [this](const Json& answer) {
        if (!rec::ok(answer) || !rec::Review::ofCheck(answer)) return;
        reviewed_ = true;
        btn3_->visible = false;
    });
}

// Asks again, so that a review written since the last check takes the button away.
void ClientOrderDetView::showPage() { loadScore(); }

// ---- taps ----

bool ClientOrderDetView::paymentOpen() const {
    // The page holds only a weak reference to the sheet, so one that is already gone counts as
    // closed.
    auto sheet = payWay_.lock();
    return sheet && !sheet->closed();
}

// cancel() sends its request with the tapped button as control, and that is what is asked about
// here.
bool ClientOrderDetView::cancelling() const { return writing(btn2_.get()) || writing(btn4_.get()); }

void ClientOrderDetView::onTap(display::Event& e) {
    if (isDrag()) return;
    const auto* t = e.target;
    if (btn1_->visible && isWithin(t, btn1_)) {
        pay("1", money_);
    } else if (btn5_->visible && isWithin(t, btn5_)) {
        pay("3", addMoney_);
    } else if (btn2_->visible && hits(t, btn2_)) {
        if (shownPaid())
            askCancel(btn2_);
        else
            cancel(btn2_);
    } else if (btn4_->visible && hits(t, btn4_)) {
        cancel(btn4_);
    } else if (btn3_->visible && isWithin(t, btn3_)) {
        openReview();
    }
}

void ClientOrderDetView::pay(const std::string& state, const std::string& money) {
    // One payment choice at a time, and none for an order on its way to being cancelled.
    if (paymentOpen() || cancelling()) return;
    // Set before the sheet opens, so that even a close reported at once is recognised by
    // checkState.
    paying_ = true;
    payWay_ = PayWayView::open(orderId_, state, money, technicianId_);
}

void ClientOrderDetView::checkState(display::Event& e) {
    // Only the close of a payment choice this page opened for this order.
    auto* check = dynamic_cast<CheckStateEvent*>(&e);
    if (!check || !paying_ || check->orderId != orderId_) return;
    // Cleared first, so one payment choice leads to one reading. The close does not tell whether
    // money was paid; the state read next does.
    paying_ = false;
    loadOrder(true);
}

void ClientOrderDetView::cancel(const display::DisplayObjectPtr& control) {
    // The counterpart of the check in pay(): an order is not cancelled while its payment choice is
    // open.
    if (paymentOpen()) return;
    urlLoad(api::orderform_cancel, {{"id", orderId_}}, &ClientOrderDetView::orderCancelCom, {},
            {.control = control.get()});
}

bool ClientOrderDetView::shownPaid() const {
    const auto* row = rec::orderState(shownState_);
    return row && row->state != rec::OrderState::unpaid;
}

void ClientOrderDetView::askCancel(const display::DisplayObjectPtr& control) {
    if (paymentOpen() || cancelling() || !orvessa::myTwoBtnAtt) return;
    auto* root = orvessa::root();
    if (!root) return;
    orvessa::myTwoBtnAtt->showAtt(CANCEL_QUESTION, "取消", "确定");
    twoAttCan_ = root->listen(Globe::TWO_ATT_CAN, [this](display::Event&) { closeCancelQuestion(); });
    twoAttCom_ = root->listen(Globe::TWO_ATT_COM, [this, control](display::Event&) {
        closeCancelQuestion();
        if (orvessa::myTwoBtnAtt) orvessa::myTwoBtnAtt->changeVisible(false);
        cancel(control);
    });
}

void ClientOrderDetView::closeCancelQuestion() {
    twoAttCom_.reset();
    twoAttCan_.reset();
}

void ClientOrderDetView::orderCancelCom(const Json& answer) {
    if (!rec::ok(answer)) return toastCause(answer);
    // A paid order's price goes back to the balance on the server: the pages showing it follow.
    if (shownPaid()) refreshBalance(*this);
    cancelled_ = true;
    // The state text follows at once; a read answered before the cancel cannot bring it back.
    for (const auto& row : rec::orderStates())
        if (row.state == rec::OrderState::cancelled) showState(row.code);
    for (auto* b : {&btn1_, &btn2_, &btn4_, &btn5_, &btn3_, &shareBtn_}) (*b)->visible = false;
    tools_->hide();
    backMc_->setHeight(PLAIN_HEIGHT);
    scroll_->settleInside();
    orvessa::pushBackEvent(Globe::ORDER_REFRESH);
    toast(CANCELLED_TEXT);
    sendCancelTexts();
}

void ClientOrderDetView::openReview() {
    if (auto nav = stack()) nav->push(std::make_shared<ClientOrderRecordView>(technicianId_, orderId_));
}

// ---- texts ----

void ClientOrderDetView::sendBookedTexts() {
    bookedTextsSent_ = true;
    const auto technician = order_.technician.value_or(rec::Technician{});
    sendTexts(wire::sms::bookingConfirmed(technician.name, technician.phone, Globe::HOTLINE), wire::sms::newOrder);
}

void ClientOrderDetView::sendCancelTexts() {
    sendTexts(std::string(wire::sms::kOrderCancelled), wire::sms::orderCancelledPeer);
}

void ClientOrderDetView::sendTexts(std::string customerText, StaffText staffText) {
    // The staff text names the order as it was kept when the chain began.
    const std::string staff = staffText(order_.name, order_.phone, order_.start, order_.addr);
    const auto serPhone = order_.technician ? order_.technician->phone : std::string();
    std::vector<Text> texts{{Session::phone(), std::move(customerText)}};
    // An order on call has no technician yet to tell.
    if (!serPhone.empty()) texts.push_back({serPhone, staff});
    texts.push_back({Globe::OPERATOR_MOBILE, staff});
    sendTextChain(*this, std::move(texts));
}

} // namespace app
