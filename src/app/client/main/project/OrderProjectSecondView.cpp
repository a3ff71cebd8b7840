#include "app/client/main/project/OrderProjectSecondView.h"
#include "app/orvessa.h"

#include <algorithm>

#include "app/client/main/BookingPages.h"
#include "app/client/main/project/ClientProjectDetView.h"
#include "app/client/main/service/ServiceText.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/TitleBar.h"
#include "app/manager/Records.h"
#include "artwork/Artwork.h"
#include "display/TextField.h"

namespace app {

OrderProjectSecondView::OrderProjectSecondView(BookingDraftPtr draft, std::string proId, std::string serId,
                                               std::string proName)
    : draft_(std::move(draft)), proId_(std::move(proId)), serId_(std::move(serId)), proName_(std::move(proName)) {
    name = "OrderProjectSecondView";
}

OrderProjectSecondView::~OrderProjectSecondView() = default;

void OrderProjectSecondView::init() {
    page_ = addChild(artwork::make("AllListPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, proName_);
    scroll_ = booking::listAboveTabBar(*page_);
    list_ = std::make_unique<RowList<Json>>(
        *this, *scroll_, RowList<Json>::Options{"ProjectBar", "project", EMPTY_TEXT},
        [](display::Sprite& row, const Json& r) {
            auto title = row.child<display::TextField>("titleTxt");
            auto des = row.child<display::TextField>("desTxt");
            title->setText(rec::text(r, "name"));
            des->setText("");
            // Without a description line the title stands in the
            // middle of its row, not above an empty band.
            if (des->text().empty())
                title->y = (row.child<display::DisplayObject>("bg")->height() - title->boxHeight()) / 2;
            row.child<display::TextField>("idTxt")->setText(rec::text(r, "id"));
        });
    list_->onChoose([this](const Json& r) {
        if (auto nav = stack())
            nav->push(std::make_shared<ClientProjectDetView>(draft_, rec::text(r, "id"), rec::text(r, "name")));
    });

    listenRoot(Globe::COL_START, [this](display::Event&) { clearFn(); });
    load();
}

void OrderProjectSecondView::load() {
    auto failed = [this](const UrlFailure&) { list_->showFailure([this] { load(); }); };
    if (proId_ != "0")
        urlLoad(api::projectkk_pageQueryByKindId, {{"kId", proId_}, {"rows", "100"}},
                &OrderProjectSecondView::kindProjectsCom, failed);
    if (serId_ != "0")
        urlLoad(api::projectkk_findProjectByTechnicianId, {{"tId", serId_}, {"rows", "100"}, {"page", "1"}},
                &OrderProjectSecondView::technicianProjectsCom, failed);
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

void OrderProjectSecondView::build(std::vector<Json> records) {
    headArr_.clear();
    for (const auto& r : records) headArr_.push_back(rec::text(r, "weipic"));
    list_->show(std::move(records));
    // The small pictures are drawn for wide headers: each covers its row's square, centred.
    std::vector<std::weak_ptr<display::Sprite>> rows(list_->rows().begin(), list_->rows().end());
    pictures_.start(headArr_, [rows](std::size_t i, const display::BitmapPtr& picture) {
        auto row = i < rows.size() ? rows[i].lock() : nullptr;
        if (!row) return;
        auto holder = row->child<display::Sprite>("picMc");
        holder->removeChildren();
        holder->addChild(PictureStrip::cover(picture, PICTURE_SIZE, PICTURE_SIZE));
    });
}

} // namespace app
