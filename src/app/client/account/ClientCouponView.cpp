/*
 * Fetches the customer's coupons as three lists and shows them through one row list shared by the
 * tabs. init starts with tab 1, and each answered list asks for the next. Rows are stored per tab
 * and drawn only when their tab is the open one, so showTab can redraw from the store without a
 * request. A COUPON_REFRESH event reloads the usable list alone.
 */
#include "app/client/account/ClientCouponView.h"

#include "app/client/ClientAccount.h"
#include "app/client/main/BookingPages.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/manager/Records.h"
#include "artwork/Artwork.h"
#include "display/Clip.h"
#include "display/TextField.h"

namespace app {

namespace {

// Indexed by slot(tab), so the order here is the order of the tabs, and kUsable must keep pointing
// at the viable coupons.
constexpr const char* kListOf[] = {api::coupons_showUsedCouponses, api::coupons_showViableCouponses,
                                   api::coupons_showOutOfDateCouponses};
constexpr int kUsable = 2;

// Tabs count from 1 and the arrays from 0: tab 3 uses index 2. A tab of 0 would wrap to a huge
// index, so callers pass 1 to TABS.
std::size_t slot(int tab) { return static_cast<std::size_t>(tab - 1); }

} // namespace

ClientCouponView::ClientCouponView() { name = "ClientCouponView"; }
ClientCouponView::~ClientCouponView() = default;

std::vector<ClientCouponView::Copy> ClientCouponView::copiesOf(const Json& answer) {
    std::vector<Copy> out;
    // A coupon is repeated for each copy held: one with two copies gives two rows, one with no
    // copies gives none.
    for (auto& coupon : rec::parseList<rec::Coupon>(rec::rows(answer)))
        for (const auto& copy : coupon.copies) out.push_back({coupon, copy});
    return out;
}

void ClientCouponView::init() {
    page_ = addChild(artwork::make("ClientCouponPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "优惠券", {.onRight = [this] {
        if (auto s = stack())
            if (auto* tab = s->host<ClientAccount>()) tab->addNewCoupon();
    }});
    auto mask = page_->child<display::DisplayObject>("maskMc");
    tabs_ = std::make_unique<TabbedList>(*page_, "titleBar", TABS, mask);
    // The list reaches from the mask's top down to the tab bar: a screen of 960, a bar of 100 and
    // a mask at y 200 leave 660.
    tabs_->scroll().setMaskHeight(Globe::SCREEN_HEIGHT - booking::tabBarHeight() - mask->y);
    list_ = std::make_unique<RowList<Copy>>(
        *this, tabs_->scroll(), RowList<Copy>::Options{"CouponBar", "coupon", EMPTY_TEXT},
        [this](display::Sprite& row, const Copy& c) {
            // The look tells the lists apart.
            if (auto* clip = dynamic_cast<display::Clip*>(&row)) clip->gotoAndStop(curPage());
            row.child<display::TextField>("titleTxt")->setText(c.coupon.kindText());
            row.child<display::TextField>("moneyTxt")->setText(c.coupon.valueText());
            row.child<display::TextField>("desTxt")->setText(c.coupon.condition());
            row.child<display::TextField>("dateTxt")->setText(rec::Coupon::dateText(c.coupon.endOf(c.copy)));
            row.child<display::TextField>("idTxt")->setText(c.copy.id);
        });
    for (int n = 1; n <= TABS; ++n)
        bindTap(page_->child<display::DisplayObject>("titleBar" + std::to_string(n)), [this, n] { showTab(n); },
                {.afterDrag = true});
    listenRoot(Globe::COUPON_REFRESH, [this](display::Event&) { load(kUsable, false); });
    load(1, true);
}

void ClientCouponView::load(int tab, bool chain) {
    // Each tab has its own handle, so reloading one tab does not cancel the request of another.
    requests_[slot(tab)].cancel();
    requests_[slot(tab)] = urlLoad(
        kListOf[slot(tab)], {{"page", "1"}, {"rows", "100"}, {"cId", Session::customerId()}},
        [this, tab, chain](const Json& answer) { listed(tab, chain, answer); },
        [this, tab, chain](const UrlFailure&) {
            // The retry keeps the chain flag, so a retried tab 1 still goes on to tabs 2 and 3.
            if (tab == curPage()) list_->showFailure([this, tab, chain] { load(tab, chain); });
        });
}

void ClientCouponView::listed(int tab, bool chain, const Json& answer) {
    // A refusal leaves the tab as it was; the next list comes all the same.
    if (rec::ok(answer)) {
        // Stored even while another tab is open, because showTab reads only this store.
        copies_[slot(tab)] = copiesOf(answer);
        if (tab == curPage()) list_->show(copies_[slot(tab)]);
    }
    // From load(1, true) the tabs follow as 1, 2, 3 and end there; a refresh passes false and
    // stops after its own list.
    if (chain && tab < TABS) load(tab + 1, true);
}

void ClientCouponView::showTab(int tab) {
    if (tab == curPage()) return;
    // A switch does not reload: the tab shows what its list answered.
    tabs_->switchTo(tab);
    // Comes after the switch, because the row filler takes its clip frame from curPage() while
    // drawing.
    list_->show(copies_[slot(tab)]);
}

} // namespace app
