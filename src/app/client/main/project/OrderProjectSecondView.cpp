/*
 * Lists projects of a kind or of a technician and opens the detail page for the one chosen. `load`
 * picks the request from the two ids, and each answer goes to its own handler. Both handlers end
 * in `build`, which shows the rows and then starts their pictures; only the technician's projects
 * are sorted here first.
 */
#include "app/client/main/project/OrderProjectSecondView.h"
#include "app/orvessa.h"

#include <algorithm>

#include "app/client/main/BookingPages.h"
#include "app/client/main/project/ClientProjectDetView.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/TitleBar.h"
#include "app/records/Records.h"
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
    list_ = std::make_unique<RowList<rec::Project>>(
        *this, *scroll_, RowList<rec::Project>::Options{"ProjectBar", "project", EMPTY_TEXT},
        [](display::Sprite& row, const rec::Project& r) {
            auto title = row.child<display::TextField>("titleTxt");
            auto des = row.child<display::TextField>("desTxt");
            title->setText(r.name);
            des->setText("");
            // Without a description line the title stands in the
            // middle of its row, not above an empty band.
            if (des->text().empty())
                title->y = (row.child<display::DisplayObject>("bg")->height() - title->boxHeight()) / 2;
            row.child<display::TextField>("idTxt")->setText(r.id);
        });
    list_->onChoose([this](const rec::Project& r) {
        if (auto nav = stack()) nav->push(std::make_shared<ClientProjectDetView>(draft_, r.id, r.name));
    });

    listenRoot(Globe::COL_START, [this](display::Event&) { clearFn(); });
    load();
}

void OrderProjectSecondView::load() {
    // One failure handler serves both requests; its retry runs `load` again and so repeats the
    // same choice.
    auto failed = [this](const UrlFailure&) { list_->showFailure([this] { load(); }); };
    // The text "0" means that no id was given. Each id is tested by itself, so the one left at "0"
    // sends nothing.
    if (proId_ != "0")
        urlLoad(api::projectkk_pageQueryByKindId, {{"kId", proId_}, {"rows", "100"}},
                &OrderProjectSecondView::kindProjectsCom, failed);
    if (serId_ != "0")
        urlLoad(api::projectkk_findProjectByTechnicianId, {{"tId", serId_}, {"rows", "100"}, {"page", "1"}},
                &OrderProjectSecondView::technicianProjectsCom, failed);
}

void OrderProjectSecondView::kindProjectsCom(const Json& answer) {
    if (!rec::ok(answer)) return;
    build(rec::parseList<rec::Project>(rec::rows(answer)));
}

std::vector<rec::Project> OrderProjectSecondView::technicianOrder(const Json& rows) {
    auto out = rec::parseList<rec::Project>(rows);
    // With kind and own order written as pairs, (2, 1), (1, 5), (1, 3) and (none, 9) come out as
    // (none, 9), (1, 3), (1, 5), (2, 1): the missing kind counts as 0 and goes first. The stable
    // sort is what keeps equal projects in the order of the answer.
    std::stable_sort(out.begin(), out.end(), [](const rec::Project& a, const rec::Project& b) {
        const double ka = a.kindSequence.value_or(0), kb = b.kindSequence.value_or(0);
        if (ka != kb) return ka < kb;
        return a.sequence.value_or(0) < b.sequence.value_or(0);
    });
    return out;
}

void OrderProjectSecondView::technicianProjectsCom(const Json& answer) {
    if (!rec::ok(answer)) return;
    build(technicianOrder(rec::rows(answer)));
}

void OrderProjectSecondView::build(std::vector<rec::Project> records) {
    headArr_.clear();
    // The paths are copied out first, because the next step moves the records into the list.
    for (const auto& r : records) headArr_.push_back(r.smallPicture);
    list_->show(std::move(records));
    // The small pictures are drawn for wide headers: each covers its row's square, centred.
    std::vector<std::weak_ptr<display::Sprite>> rows(list_->rows().begin(), list_->rows().end());
    // Pictures arrive later, when the list may have been filled anew. The weak pointers don't keep
    // old rows alive, and a picture whose row is gone is dropped. Index i matches because paths
    // and rows come from the same records.
    pictures_.start(headArr_, [rows](std::size_t i, const display::BitmapPtr& picture) {
        auto row = i < rows.size() ? rows[i].lock() : nullptr;
        if (!row) return;
        auto holder = row->child<display::Sprite>("picMc");
        // Emptied first, so the holder ends up with just this picture.
        holder->removeChildren();
        holder->addChild(PictureStrip::cover(picture, PICTURE_SIZE, PICTURE_SIZE));
    });
}

} // namespace app
