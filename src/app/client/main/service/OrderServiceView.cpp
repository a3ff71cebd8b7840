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
#include "app/manager/Records.h"
#include "app/orvessa.h"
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
    list_ = std::make_unique<RowList<Json>>(
        *this, *scroll_, RowList<Json>::Options{"ServiceBar", "service", ""}, [](display::Sprite& row, const Json& r) {
            row.child<display::TextField>("disTxt")->setText(service::distanceText(service::number(r, "distance")));
            row.child<display::TextField>("nameTxt")->setText(rec::text(r, "name"));
            row.child<display::TextField>("numTxt")->setText(rec::numberText(service::number(r, "orderCount")));
            row.child<display::TextField>("idTxt")->setText(rec::text(r, "id"));
            service::showHearts(row, r);
        });
    list_->onChoose([this](const Json& r) {
        if (auto nav = stack()) nav->push(std::make_shared<ClientServiceDetView>(draft_, rec::text(r, "id"), proTime_));
    });
    // The sort tabs change the order only; they do not care for drags.
    for (auto [tab, control] : {std::pair{1, tab1_}, std::pair{2, tab2_}})
        bindTap(control,
                [this, tab = tab, control = control] {
                    tabMask_->x = control->x;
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
    auto failed = [this](const UrlFailure&) { list_->showFailure([this] { load(); }); };
    const std::string x = rec::numberText(Globe::LOC_X), y = rec::numberText(Globe::LOC_Y);
    if (draft_->byProject()) {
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

void OrderServiceView::projectSearchCom(const Json& answer) {
    if (rec::ok(answer)) build(rec::list(answer, "technicians"));
}

void OrderServiceView::citySearchCom(const Json& answer) {
    if (rec::ok(answer)) build(rec::rows(answer));
}

void OrderServiceView::build(const Json& list) {
    if (list.empty()) return noResult();
    std::vector<std::string> photos;
    for (const auto& r : list) photos.push_back(rec::text(r, "photo"));
    list_->show({list.begin(), list.end()});
    sortRows();
    pictures_.start(photos, PictureStrip::intoRows(list_->rows(), "picMc", 100));
}

void OrderServiceView::sortRecords(std::vector<Json>& records, int tab) {
    auto stars = [](const Json& r) { return service::number(r, "starLevel"); };
    auto orders = [](const Json& r) { return service::number(r, "orderCount"); };
    auto distance = [](const Json& r) { return service::number(r, "distance"); };
    std::stable_sort(records.begin(), records.end(), [&](const Json& a, const Json& b) {
        if (tab == 2) {
            if (distance(a) != distance(b)) return distance(a) < distance(b);
            if (stars(a) != stars(b)) return stars(a) < stars(b);
            return orders(a) > orders(b);
        }
        if (stars(a) != stars(b)) return stars(a) > stars(b);
        if (orders(a) != orders(b)) return orders(a) > orders(b);
        return distance(a) < distance(b);
    });
}

void OrderServiceView::sortRows() {
    // Rows keep their answer order in the list; only their places change.
    const auto& records = list_->records();
    std::vector<Json> tagged;
    for (size_t i = 0; i < records.size(); ++i) {
        // A row that is no record sorts as an empty one.
        Json r = records[i].is_object() ? records[i] : Json::object();
        r["@row"] = i;
        tagged.push_back(std::move(r));
    }
    sortRecords(tagged, curPage_);
    std::vector<std::size_t> order;
    for (const auto& t : tagged) order.push_back(t["@row"].get<size_t>());
    list_->arrange(order);
}

std::vector<display::SpritePtr> OrderServiceView::shownRows() const {
    auto out = list_->rows();
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->y < b->y; });
    return out;
}

void OrderServiceView::noResult() {
    if (!orvessa::myTwoBtnAtt) return;
    orvessa::myTwoBtnAtt->showAtt(NO_RESULT_TEXT, "重试", "联系客服");
    auto* root = orvessa::root();
    if (!root) return;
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
