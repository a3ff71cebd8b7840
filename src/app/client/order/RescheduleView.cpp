/*
 * Moves an order to another start. init builds the time slots and then loads the technician's
 * plans; a tap picks a slot, and save sends the old and the new start to the server. Once it
 * agrees, movedCom sends the texts, has the list and the detail reload, and leaves. order_ keeps
 * the record from before the move, because the texts need its old start.
 */
#include "app/client/order/RescheduleView.h"

#include <fmt/format.h>

#include "app/client/ClientOrder.h"
#include "app/client/Cmain.h"
#include "app/client/main/BookingPages.h"
#include "app/data/Globe.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/Session.h"
#include "app/kit/TextChain.h"
#include "app/kit/TitleBar.h"
#include "app/manager/Records.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"
#include "wire/SmsTemplates.h"

namespace app {

namespace {

// The confirm button stands this far above the screen's bottom.
constexpr double OK_GAP = 24;

// "2015-03-08T14:00:00" as the server takes a time: "2015-03-08 14:00:00".
std::string wireTime(const std::string& recordTime) {
    // Only the first T changes, and text without one passes through as it is.
    std::string out = recordTime;
    if (auto t = out.find('T'); t != std::string::npos) out[t] = ' ';
    return out;
}

} // namespace

RescheduleView::RescheduleView(rec::Order order, std::function<void(const rec::Order&)> onMoved,
                               std::weak_ptr<MySprite> below)
    : order_(std::move(order)), onMoved_(std::move(onMoved)), below_(std::move(below)) {
    name = "RescheduleView";
    // A missing, zero or unreadable length leaves minutes_ at its default.
    const int minutes = order_.project ? std::atoi(order_.project->minutes.c_str()) : 0;
    if (minutes > 0) minutes_ = minutes;
}

RescheduleView::~RescheduleView() = default;

void RescheduleView::init() {
    page_ = addChild(artwork::make("ReschedulePage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, TITLE);
    info_ = page_->child<display::Sprite>("info");
    timeMc_ = info_->child<display::Sprite>("timeMc");
    curTxt_ = info_->child<display::TextField>("curTxt");
    okBtn_ = page_->child<display::DisplayObject>("okBtn");

    curTxt_->setText(order_.start.empty() ? std::string() : rec::startText(order_.start));
    const auto now = localNow();
    timeMc_->child<display::TextField>("monthTxt")->setText(fmt::format("{}.{}", now.date.year, now.date.month));
    slots_.build(*timeMc_, now);

    // The shell's tab bar stays in view below the page, as it does below the detail.
    okBtn_->y = Globe::SCREEN_HEIGHT - booking::tabBarHeight() - okBtn_->height() - OK_GAP;
    scroll_ = std::make_unique<ScrollArea>(page_->child<display::DisplayObject>("maskMc"), info_);
    // The mask ends above the button, so the button must be placed first. Say the screen is 1334
    // high, the tab bar 100 and the button 90: okBtn_ stands at 1120, and a mask starting at 200
    // becomes 1120 - 24 - 200 = 896 high.
    scroll_->setMaskHeight(okBtn_->y - OK_GAP - scroll_->maskTop());
    scroll_->layout();

    listenOn(*timeMc_, display::EventType::tap, [this](display::Event& e) {
        if (!isDrag()) slots_.tap(e.target);
    });
    bindTap(okBtn_, [this] { save(); });

    // The plans leave this order out, as its move does: it may move into time it holds itself,
    // 30 minutes later say. Its own start is no move.
    plan_.load(
        technician(), minutes_, [this] { slots_.markStartTaken(order_.start); }, order_.id);
}

// ---- the move ----

void RescheduleView::save() {
    const auto& chosen = slots_.chosen();
    if (chosen.empty()) return toast(CHOOSE_TEXT);
    // The slot carries no seconds: "2015-03-08 14:00" becomes "2015-03-08 14:00:00", the form
    // wireTime gives, so the two can be compared as plain text.
    const std::string to = chosen + ":00";
    if (to == wireTime(order_.start)) return toast(SAME_TEXT);
    urlLoad(api::orderform_reschedule, {{"id", order_.id}, {"oldTime", wireTime(order_.start)}, {"time", to}},
            &RescheduleView::movedCom, {}, {.control = okBtn_.get(), .afterLeaving = true});
}

void RescheduleView::movedCom(const Json& answer) {
    // A refusal keeps the page open, so another time can be tried.
    if (!rec::ok(answer)) return toastCause(answer);
    const Json& record = rec::at(answer, "orderform");
    // An answer without the order says it moved all the same: the start chosen is the one.
    rec::Order moved = record.is_object() ? rec::Order::parse(record) : order_;
    if (moved.start.empty()) moved.start = slots_.chosen().substr(0, 10) + "T" + slots_.chosen().substr(11) + ":00";
    sendMovedTexts(moved);
    toast(MOVED_TEXT);
    orvessa::pushBackEvent(Globe::ORDER_REFRESH);
    // Called before leave, so the detail's reload is asked for before the detail shows again.
    if (onMoved_) onMoved_(moved);
    leave();
}

void RescheduleView::sendMovedTexts(const rec::Order& moved) {
    const auto serName = order_.technician ? order_.technician->name : std::string();
    const auto serPhone = order_.technician ? order_.technician->phone : std::string();
    // The technician and the operator get the same text, with the old and the new start. Without a
    // technician's phone two texts go out, otherwise three.
    const std::string peer =
        wire::sms::rescheduledPeer(order_.name, order_.phone, order_.start, moved.start, order_.addr);
    std::vector<Text> texts{{Session::phone(), wire::sms::rescheduled(moved.start, serName, serPhone, Globe::HOTLINE)}};
    if (!serPhone.empty()) texts.push_back({serPhone, peer});
    texts.push_back({Globe::OPERATOR_MOBILE, peer});
    sendTextChain(*this, std::move(texts));
}

// ---- leaving ----

void RescheduleView::leave() {
    // Both the server's answer and the back button end here, so a second call must do nothing.
    if (hasLeft()) return;
    clearFn();
    if (auto below = below_.lock()) below->changeVisible(true);
}

void RescheduleView::backClick() {
    // Back is ignored while the orders tab is gone or hidden.
    auto tab = Cmain::myOrder.lock();
    if (!tab || !tab->visible) return;
    if (orvessa::topInUse()) return;
    leave();
}

} // namespace app
