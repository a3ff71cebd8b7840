/*
 * Finds technicians for the current booking and lists them in a sortable order. init() builds the
 * page and calls load() at once when a position is known, otherwise after the location lookup.
 * load() picks one of two searches by the kind of booking; both answers end in build(), which
 * fills the rows, sorts them and starts their photos, or opens the dialog for an empty result. The
 * tabs only set curPage_ and call sortRows(), so changing the order sends no request.
 */
#include "app/client/main/service/OrderServiceView.h"

#include <algorithm>

#include "app/AttTwoBtnView.h"
#include "app/Services.h"
#include "app/client/main/BookingPages.h"
#include "app/client/main/service/ClientServiceDetView.h"
#include "app/client/main/service/ServiceText.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/TitleBar.h"
#include "app/location/BaiduLocationEvent.h"
#include "app/location/BaiduMapGetLocation.h"
#include "app/orvessa.h"
#include "app/records/Records.h"
#include "artwork/Artwork.h"
#include "display/TextField.h"
#include "display/Tween.h"
#include "platform/SystemLinks.h"

namespace app {

OrderServiceView::OrderServiceView(BookingDraftPtr draft, std::string projectId, int proTime)
    : draft_(std::move(draft)), serId_(std::move(projectId)), proTime_(proTime) {
    name = "OrderServiceView";
}

OrderServiceView::~OrderServiceView() = default;

void OrderServiceView::init() {
    page_ = addChild(artwork::make("ClientServiceListPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "美疗师列表");
    tab1_ = page_->child<display::DisplayObject>("titleBar1");
    tab2_ = page_->child<display::DisplayObject>("titleBar2");
    tabMask_ = page_->child<display::DisplayObject>("titleBarMask");
    scroll_ = booking::listAboveTabBar(*page_);
    list_ = std::make_unique<RowList<rec::Technician>>(
        *this, *scroll_, RowList<rec::Technician>::Options{"ServiceBar", "service", ""},
        [](display::Sprite& row, const rec::Technician& t) {
            row.child<display::TextField>("disTxt")->setText(service::distanceText(t.distance.value_or(0)));
            row.child<display::TextField>("nameTxt")->setText(t.name);
            row.child<display::TextField>("numTxt")->setText(rec::numberText(t.orderCount));
            row.child<display::TextField>("idTxt")->setText(t.id);
            service::fillHearts(row, t.hearts());
        });
    list_->onChoose([this](const rec::Technician& t) {
        if (auto nav = stack()) nav->push(std::make_shared<ClientServiceDetView>(draft_, t.id, proTime_));
    });
    // The sort tabs change the order only; they do not care for drags.
    for (auto [tab, control] : {std::pair{1, tab1_}, std::pair{2, tab2_}})
        bindTap(control,
                [this, tab = tab, control = control] {
                    tabMask_->x = control->x;
                    // Kept for answers still to come: build() sorts a new list by the tab chosen
                    // last.
                    curPage_ = tab;
                    sortRows();
                },
                {.afterDrag = true});
    listenRoot(Globe::COL_START, [this](display::Event&) { clearFn(); });

    if (Globe::LOC_Y != 0) return load();
    // No position yet: look for it, and load once the lookup is over, found or not.
    location_ = std::make_shared<BaiduMapGetLocation>();
    listenOn(*location_, BaiduLocationEvent::COMPLETE, [this](display::Event&) { load(); });
    listenOn(*location_, BaiduLocationEvent::IO_ERROR, [this](display::Event&) { load(); });
    location_->startLocation();
}

void OrderServiceView::load() {
    // A retry runs the whole of load() again, so it reads the position and the draft afresh
    // instead of repeating the old parameters.
    auto failed = [this](const UrlFailure&) { list_->showFailure([this] { load(); }); };
    const std::string x = rec::numberText(Globe::LOC_X), y = rec::numberText(Globe::LOC_Y);
    if (draft_->byProject()) {
        // The latitude is still 0 here when the lookup ended without a position. Only the search
        // by project stops for that; the search by city goes out with the coordinates as they are.
        if (Globe::LOC_Y == 0) return toast(NO_LOCATION_TEXT);
        urlLoad(api::technician_findTechnicianByProjectkkAndDatetime,
                {{"pkId", serId_},
                 {"page", "1"},
                 {"rows", "50"},
                 {"duration", draft_->minutes},
                 {"cityId", Globe::CUR_CITY_ID},
                 {"datetime", draft_->start},
                 {"longitude", x},
                 {"latitude", y}},
                &OrderServiceView::projectSearchCom, failed);
    } else {
        urlLoad(api::technician_findTechnicianByProjectkk,
                {{"cityId", Globe::CUR_CITY_ID}, {"page", "1"}, {"rows", "50"}, {"longitude", x}, {"latitude", y}},
                &OrderServiceView::citySearchCom, failed);
    }
}

// The two answers differ only in where they keep the list: under "technicians" here, in the common
// rows for the search by city. A refused answer leaves the page as it was.
void OrderServiceView::projectSearchCom(const Json& answer) {
    if (rec::ok(answer)) build(rec::parseList<rec::Technician>(rec::list(answer, "technicians")));
}

void OrderServiceView::citySearchCom(const Json& answer) {
    if (rec::ok(answer)) build(rec::parseList<rec::Technician>(rec::rows(answer)));
}

void OrderServiceView::build(std::vector<rec::Technician> list) {
    if (list.empty()) return noResult();
    std::vector<std::string> photos;
    // Photos are collected in answer order before `list` is moved away. rows() keeps that order
    // too, so photo i still belongs to row i after sortRows() has moved the rows.
    for (const auto& t : list) photos.push_back(t.photo);
    list_->show(std::move(list));
    sortRows();
    pictures_.start(photos, PictureStrip::intoRows(list_->rows(), "picMc", 100));
}

namespace {

/// Whether `a` comes before `b` in tab `tab`.
bool listedBefore(const rec::Technician& a, const rec::Technician& b, int tab) {
    // Missing values count as 0, so a technician without a distance comes ahead of those with a
    // positive one in tab 2, and one without a score comes behind the rated ones in tab 1.
    auto stars = [](const rec::Technician& t) { return t.score.value_or(0); };
    auto distance = [](const rec::Technician& t) { return t.distance.value_or(0); };
    if (tab == 2) {
        if (distance(a) != distance(b)) return distance(a) < distance(b);
        if (stars(a) != stars(b)) return stars(a) < stars(b);
        return a.orderCount > b.orderCount;
    }
    // Stars first, then orders, then the shorter way. With A at 5 stars and 10 orders, B at 5
    // stars and 30 orders, and C at 4 stars and 99 orders, the list reads B, A, C.
    if (stars(a) != stars(b)) return stars(a) > stars(b);
    if (a.orderCount != b.orderCount) return a.orderCount > b.orderCount;
    return distance(a) < distance(b);
}

} // namespace

// Sorts the records themselves, where sortRows() sorts only indices; both go through
// listedBefore(), so a change to the keys reaches both.
void OrderServiceView::sortRecords(std::vector<rec::Technician>& records, int tab) {
    std::stable_sort(records.begin(), records.end(),
                     [tab](const rec::Technician& a, const rec::Technician& b) { return listedBefore(a, b, tab); });
}

void OrderServiceView::sortRows() {
    // Rows keep their answer order in the list; only their places change.
    const auto& records = list_->records();
    std::vector<std::size_t> order(records.size());
    // Starts as the answer order and ends with the record index for each place: distances of 900,
    // 300 and 500 in tab 2 give {1, 2, 0}.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return listedBefore(records[a], records[b], curPage_); });
    list_->arrange(order);
}

std::vector<display::SpritePtr> OrderServiceView::shownRows() const {
    auto out = list_->rows();
    // rows() comes in answer order, so the visible order has to be read back from each row's y.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->y < b->y; });
    return out;
}

void OrderServiceView::noResult() {
    if (!orvessa::myTwoBtnAtt) return;
    orvessa::myTwoBtnAtt->showAtt(NO_RESULT_TEXT, "重试", "联系客服");
    auto* root = orvessa::root();
    if (!root) return;
    // The dialog is shared and its answers are heard at the root. Either answer drops both
    // subscriptions, so that the answer to a later dialog is not taken for this one.
    auto close = [this] {
        twoAttCom_.reset();
        twoAttCan_.reset();
    };
    // Heard only while the dialog is open; the page's leaving drops them with it.
    twoAttCan_ = root->listen(Globe::TWO_ATT_CAN, [close](display::Event&) {
        close();
        orvessa::pushBackEvent(Globe::BACK_TOUCHED);
    });
    twoAttCom_ = root->listen(Globe::TWO_ATT_COM, [close](display::Event&) {
        close();
        if (services().links) services().links->open("tel:" + Globe::HOTLINE);
        orvessa::pushBackEvent(Globe::BACK_TOUCHED);
        if (orvessa::myTwoBtnAtt) orvessa::myTwoBtnAtt->changeVisible(false);
    });
}

} // namespace app
