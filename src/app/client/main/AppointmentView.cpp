#include "app/client/main/AppointmentView.h"

#include <cstdlib>

#include "app/AllPages.h"
#include "app/client/PayWayView.h"
#include "app/client/account/ClientAddressListView.h"
#include "app/client/main/BookingPages.h"
#include "app/client/main/MainCouponView.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/PictureStrip.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/Session.h"
#include "app/kit/TextChain.h"
#include "app/kit/TitleBar.h"
#include "app/manager/Records.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"
#include "display/Tween.h"
#include "wire/SmsTemplates.h"

namespace app {

namespace {

// The project's picture stands whole in a square tile: the header pictures are wide and carry
// the project's name across them, which a square crop would cut.
constexpr double PICTURE_SIZE = 140;

} // namespace

AppointmentView::AppointmentView(BookingDraftPtr draft) : draft_(std::move(draft)) { name = "AppointmentView"; }

AppointmentView::~AppointmentView() = default;

// True for a start from 22:00 up to but not including 05:00. In "X 22:30" the blank is at 1 and
// the colon at 4, so the two characters from 2 give 22 and the result is true; "X 05:00" gives
// false. A text without a blank or a later colon is never night.
bool AppointmentView::nightStart(const std::string& start) {
    const auto space = start.find(' ');
    if (space == std::string::npos) return false;
    const auto colon = start.find(':', space);
    // An empty hour must be turned away here: atoi would read it as 0, which falls inside the
    // night range.
    if (colon == std::string::npos || colon == space + 1) return false;
    const int hour = std::atoi(start.substr(space + 1, colon - space - 1).c_str());
    return hour >= 22 || hour < 5;
}

void AppointmentView::init() {
    page_ = addChild(artwork::make("AllListPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "项目预约");
    auto info = page_->child<display::Sprite>("info");
    content_ = info->addChild(artwork::make("ClientAppointmentPage"));
    content_->name = "content";
    proTxt_ = content_->child<display::TextField>("proTxt");
    proPriceTxt_ = content_->child<display::TextField>("proPriceTxt");
    serTxt_ = content_->child<display::TextField>("serTxt");
    timeTxt_ = content_->child<display::TextField>("timeTxt");
    attTxt_ = content_->child<display::TextField>("attTxt");
    youhuiTxt_ = content_->child<display::TextField>("youhuiTxt");
    priceTxt_ = content_->child<display::TextField>("priceTxt");
    addressTxt_ = content_->child<display::TextField>("addressTxt");
    addressNameTxt_ = content_->child<display::TextField>("addressNameTxt");
    headMc_ = content_->child<display::Sprite>("headMc");
    backMc_ = content_->child<display::DisplayObject>("backMc");
    btn4_ = content_->child<display::DisplayObject>("btn4");
    btn5_ = content_->child<display::DisplayObject>("btn5");
    btn6_ = content_->child<display::DisplayObject>("btn6");
    btn8_ = content_->child<display::DisplayObject>("btn8");

    scroll_ = std::make_unique<ScrollArea>(page_->child<display::DisplayObject>("maskMc"), info);
    scroll_->setMaskHeight(Globe::SCREEN_HEIGHT - scroll_->maskTop() - booking::tabBarHeight());
    scroll_->layout();

    const BookingDraft& d = *draft_;
    proTxt_->setText(d.projectName + " " + d.minutes + "min");
    proPriceTxt_->setText("￥" + d.price);
    serTxt_->setText(d.technicianName);
    timeTxt_->setText(rec::startText(d.start));
    if (nightStart(d.start))
        attTxt_->setText(NIGHT_TEXT);
    else
        closeNightBand();
    // The hint is one line in the middle of the address row; a chosen address shows the name
    // above its two lines of address.
    addressNameY_ = addressNameTxt_->y;
    if (const auto row = btn4_->bounds())
        addressNameTxt_->y = row->y + (row->height - addressNameTxt_->boxHeight()) / 2;
    youhuiTxt_->setText(NO_COUPON_TEXT);
    btn8_->visible = false;

    listenOn(*this, display::EventType::tap, [this](display::Event& e) { onTap(e); });
    listenRoot(Globe::CHECK_STATE, [this](display::Event& e) { checkState(e); });
    listenRoot(Globe::COL_START, [this](display::Event&) { clearFn(); });

    askPrice();
    if (!d.picture.empty())
        picLoad(d.picture, [this](const display::BitmapPtr& picture) {
            headMc_->removeChildren();
            headMc_->addChild(PictureStrip::contain(picture, PICTURE_SIZE, PICTURE_SIZE));
        });
}

// ---- choices ----

void AppointmentView::showAddress(const rec::Address& record) {
    draft_->addressId = record.id;
    draft_->addressName = record.name;
    draft_->addressPhone = record.phone;
    draft_->addressText = record.addr;
    addressTxt_->setText(draft_->addressText);
    addressNameTxt_->setText(draft_->addressName + " " + draft_->addressPhone);
    addressNameTxt_->y = addressNameY_;
}

void AppointmentView::closeNightBand() {
    // Without the night note its band would stand empty: what lies below it moves up.
    const double top = attTxt_->y - NIGHT_BAND_MARGIN;
    const double band = attTxt_->y + attTxt_->boxHeight() + NIGHT_BAND_MARGIN - top;
    attTxt_->visible = false;
    for (const auto& c : content_->children()) {
        const auto b = c->bounds();
        if (c.get() == backMc_.get() || !b || b->y < top + band) continue;
        c->y -= band;
    }
    backMc_->setHeight(backMc_->height() - band);
}

void AppointmentView::showCoupon(const std::string& text, const std::string& couponId) {
    if (priced_) {
        previousCoupon_ = pricedCoupon_;
        previousCouponText_ = youhuiTxt_->text();
    }
    youhuiTxt_->setText(text);
    draft_->couponId = couponId;
    askPrice();
}

void AppointmentView::askPrice() {
    if (!Globe::loggedIn()) return AllPages::addLogin();
    quote_.cancel();
    const std::string coupon = draft_->couponId;
    // A refused or failed price for a new coupon puts the last priced choice back, so the
    // total shown is always the one for the coupon shown.
    auto putBack = [this, coupon] {
        if (!priced_ || coupon == pricedCoupon_) return;
        draft_->couponId = previousCoupon_;
        youhuiTxt_->setText(previousCouponText_);
    };
    quote_ = urlLoad(
        api::orderform_calculatePrice,
        {{"time", draft_->start + ":00"}, {"mony", draft_->price}, {"cId", Session::customerId()}, {"ccId", coupon}},
        [this, coupon, putBack](const Json& answer) {
            if (!rec::ok(answer)) {
                toastCause(answer);
                return putBack();
            }
            totalPrice_ = rec::text(answer, "money");
            priceTxt_->setText("￥" + totalPrice_);
            pricedCoupon_ = coupon;
            priced_ = true;
        },
        [putBack](const UrlFailure&) { putBack(); }, {.tellFailure = true});
}

// ---- taps ----

void AppointmentView::onTap(display::Event& e) {
    if (isDrag()) return;
    const auto* t = e.target;
    auto nav = stack();
    if (btn4_->parent() && isWithin(t, btn4_)) {
        if (!Globe::loggedIn()) return AllPages::addLogin();
        if (nav) nav->push(std::make_shared<ClientAddressListView>(address::CHOOSE));
    } else if (btn6_->parent() && isWithin(t, btn6_)) {
        if (!Globe::loggedIn()) return AllPages::addLogin();
        if (nav) nav->push(std::make_shared<MainCouponView>());
    } else if (btn5_->parent() && hits(t, btn5_)) {
        save();
    } else if (btn8_->visible && isWithin(t, btn8_)) {
        pay();
    }
}

void AppointmentView::save() {
    const BookingDraft& d = *draft_;
    if (d.addressId.empty()) return toast(NO_ADDRESS_TEXT);
    if (!Globe::loggedIn()) return AllPages::addLogin();
    // Only an order priced by the server for the choice shown may be saved.
    if (quote_.pending()) return;
    if (!priced_ || pricedCoupon_ != d.couponId || totalPrice_.empty()) return askPrice();
    booked_ = {Session::phone(), d.technicianName, d.technicianPhone, d.start,
               d.addressName,    d.addressPhone,   d.addressText};
    urlLoad(api::orderform_saveOrderform,
            {{"time", d.start + ":00"},
             {"tId", d.technicianId},
             {"addressId", d.addressId},
             {"projectId", d.optionId},
             {"cId", Session::customerId()},
             {"ccId", d.couponId},
             {"mony", totalPrice_},
             {"isWeixin", "0"}},
            &AppointmentView::saved, {}, {.control = btn5_.get()});
}

void AppointmentView::saved(const Json& answer) {
    // A refusal (the slot was taken meanwhile) says why; the page stays as it was.
    if (!rec::ok(answer)) return toastCause(answer);
    // Without the order's id nothing can be paid: the page stays as it was, so the person may try again.
    const auto order = rec::Order::parse(rec::at(answer, "orderform"));
    if (order.id.empty()) return;
    curOrderId_ = order.id;
    curOrderNum_ = order.orderNum;
    btn8_->visible = true;
    for (auto* b : {&btn4_, &btn5_, &btn6_}) (*b)->removeFromParent();
    // The address and coupon no longer change: their rows stop looking like choices.
    for (const char* arrow : {"addressArrow", "couponArrow"})
        content_->child<display::DisplayObject>(arrow)->visible = false;
    backMc_->setHeight(btn8_->y + btn8_->height() + 40);
    scroll_->settleInside();
    // The booking's pages beneath close: back from here goes to where the booking began.
    if (auto nav = stack())
        if (auto start = nav->flowStart()) nav->closeFlow(*start, this);
    orvessa::pushBackEvent(Globe::ORDER_REFRESH);
    pay();
}

void AppointmentView::pay() {
    if (curOrderId_.empty()) return;
    // Set before the payment page opens, so that its answer is recognised by checkState.
    paying_ = true;
    PayWayView::open(curOrderId_, "1", totalPrice_);
}

// ---- after paying ----

void AppointmentView::checkState(display::Event& e) {
    // Only the answer to a payment choice this page opened, for its own order.
    auto* check = dynamic_cast<CheckStateEvent*>(&e);
    if (!check || !paying_ || check->orderId != curOrderId_) return;
    paying_ = false;
    urlLoad(api::orderform_findById, {{"id", curOrderId_}}, [this](const Json& answer) {
        if (!rec::ok(answer)) return;
        const auto order = rec::Order::parse(rec::at(answer, "orderform"));
        if (order.is(rec::OrderState::notStarted)) {
            btn8_->visible = false;
            if (!textsSent_) sendTexts();
        } else if (order.is(rec::OrderState::extraDue)) {
            // Here the state means the payment did not go through.
            toast(NOT_PAID_TEXT);
            btn8_->visible = true;
        }
    });
}

void AppointmentView::sendTexts() {
    textsSent_ = true;
    const Booked b = booked_;
    const std::string customer = wire::sms::bookingConfirmed(b.serName, b.serTel, Globe::HOTLINE);
    const std::string technician = wire::sms::newOrder(b.addName, b.addTel, b.addAddress);
    const std::string operatorText = wire::sms::newOrder(b.addName, b.addTel, b.serTime, b.addAddress);
    sendTextChain(*this, {{b.customerPhone, customer}, {b.serTel, technician}, {Globe::OPERATOR_MOBILE, operatorText}});
}

} // namespace app
