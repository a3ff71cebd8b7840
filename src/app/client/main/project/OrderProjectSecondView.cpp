#include "app/client/main/project/OrderProjectSecondView.h"
#include "app/orvessa.h"

#include <algorithm>

#include "app/client/ClientMain.h"
#include "app/client/main/BookingPages.h"
#include "app/client/main/ClientMainView.h"
#include "app/client/main/project/OrderProjectFirstView.h"
#include "app/client/main/service/ClientServiceDetView.h"
#include "app/client/main/service/ServiceText.h"
#include "app/data/Globe.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/TitleBar.h"
#include "app/manager/Records.h"
#include "artwork/Artwork.h"
#include "display/TextField.h"

namespace app {

OrderProjectSecondView::OrderProjectSecondView(std::string proId, std::string serId, std::string proName)
    : proId_(std::move(proId)), serId_(std::move(serId)), proName_(std::move(proName)) {
    name = "OrderProjectSecondView";
}

OrderProjectSecondView::~OrderProjectSecondView() = default;

void OrderProjectSecondView::init() {
    booking::showTabBar(true);
    page_ = addChild(artwork::make("AllListPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, proName_);
    scroll_ = booking::listAboveTabBar(*page_);

    listenOn(*this, display::EventType::tap, [this](display::Event& e) { onTap(e); });
    listenRoot(Globe::COL_START, [this](display::Event&) { clearFn(); });

    if (proId_ != "0")
        urlLoad(api::projectkk_pageQueryByKindId, {{"kId", proId_}, {"rows", "100"}},
                &OrderProjectSecondView::kindProjectsCom);
    if (serId_ != "0")
        urlLoad(api::projectkk_findProjectByTechnicianId, {{"tId", serId_}, {"rows", "100"}, {"page", "1"}},
                &OrderProjectSecondView::technicianProjectsCom);
}

void OrderProjectSecondView::kindProjectsCom(const Json& answer) {
    if (!rec::ok(answer)) return;
    const auto& list = rec::rows(answer);
    build(std::vector<Json>(list.begin(), list.end()));
}

std::vector<OrderProjectSecondView::Json> OrderProjectSecondView::technicianOrder(const Json& rows) {
    std::vector<Json> out;
    for (const auto& r : rows)
        out.push_back({{"name", rec::text(r, "name")},
                       {"id", rec::text(r, "id")},
                       {"weipic", rec::text(r, "weipic")},
                       {"kindSequence", service::number(r, "kind.sequence")},
                       {"sequence", service::number(r, "sequence")}});
    std::stable_sort(out.begin(), out.end(), [](const Json& a, const Json& b) {
        const double ka = a["kindSequence"].get<double>(), kb = b["kindSequence"].get<double>();
        if (ka != kb) return ka < kb;
        return a["sequence"].get<double>() < b["sequence"].get<double>();
    });
    return out;
}

void OrderProjectSecondView::technicianProjectsCom(const Json& answer) {
    if (!rec::ok(answer)) return;
    build(technicianOrder(rec::rows(answer)));
}

void OrderProjectSecondView::build(const std::vector<Json>& records) {
    scroll_->clearRows();
    rows_.clear();
    headArr_.clear();
    for (const auto& r : records) {
        auto row = artwork::make("ProjectBar");
        row->name = "project" + std::to_string(rows_.size());
        row->child<display::TextField>("titleTxt")->setText(rec::text(r, "name"));
        row->child<display::TextField>("desTxt")->setText("");
        row->child<display::TextField>("idTxt")->setText(rec::text(r, "id"));
        scroll_->addRow(row);
        rows_.push_back(row);
        headArr_.push_back(rec::text(r, "weipic"));
    }
    scroll_->layout();
    // The small pictures are drawn for wide headers: each covers its row's square, centred.
    std::vector<std::weak_ptr<display::Sprite>> rows(rows_.begin(), rows_.end());
    pictures_.start(headArr_, [rows](std::size_t i, const display::BitmapPtr& picture) {
        auto row = i < rows.size() ? rows[i].lock() : nullptr;
        if (!row) return;
        auto holder = row->child<display::Sprite>("picMc");
        holder->removeChildren();
        holder->addChild(PictureStrip::cover(picture, PICTURE_SIZE, PICTURE_SIZE));
    });
}

void OrderProjectSecondView::onTap(display::Event& e) {
    if (isDrag()) return;
    for (const auto& row : rows_) {
        if (!isWithin(e.target, row)) continue;
        auto main = booking::homeTab();
        const auto id = row->child<display::TextField>("idTxt")->text();
        const auto title = row->child<display::TextField>("titleTxt")->text();
        if (main && main->addProjectDet(id, title)) changeVisible();
        return;
    }
}

void OrderProjectSecondView::backClick() {
    if (!booking::homeTabShown()) return;
    if (auto main = booking::homeTab()) {
        if (ClientMainView::AppointmentState == 1) {
            main->myServiceDet.changeVisible(true);
            booking::showTabBar(false);
        } else {
            main->myProjectFirstList.changeVisible(true);
        }
    }
    clearFn();
}

} // namespace app
