/*
 * Shows the current city's project kinds as a two-column grid of tiles. `init` builds the page and
 * sends one request; `kindUrlCom` makes the tiles, lays out the scroll area and starts the
 * pictures. A tap passes the shared draft on to the list of that kind's projects.
 */
#include "app/client/main/project/OrderProjectFirstView.h"

#include "app/client/main/BookingPages.h"
#include "app/client/main/project/OrderProjectSecondView.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/TitleBar.h"
#include "app/orvessa.h"
#include "app/records/Records.h"
#include "artwork/Artwork.h"
#include "display/TextField.h"

namespace app {

OrderProjectFirstView::OrderProjectFirstView(BookingDraftPtr draft) : draft_(std::move(draft)) {
    name = "OrderProjectFirstView";
}

OrderProjectFirstView::~OrderProjectFirstView() = default;

void OrderProjectFirstView::init() {
    page_ = addChild(artwork::make("AllListPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "项目列表");
    scroll_ = booking::listAboveTabBar(*page_);

    listenOn(*this, display::EventType::tap, [this](display::Event& e) { onTap(e); });
    listenRoot(Globe::COL_START, [this](display::Event&) { clearFn(); });

    urlLoad(api::kind_pageQuery, {{"page", "1"}, {"rows", "100"}, {"cityId", Globe::CUR_CITY_ID}},
            &OrderProjectFirstView::kindUrlCom);
}

void OrderProjectFirstView::kindUrlCom(const Json& answer) {
    if (!rec::ok(answer)) return;
    // The rows and the lists beside them are emptied together, because `onTap` and the pictures
    // rely on one index for tile, kind and picture path.
    scroll_->clearRows();
    tiles_.clear();
    headArr_.clear();
    int i = 0;
    kinds_ = rec::parseList<rec::Kind>(rec::rows(answer));
    for (const auto& kind : kinds_) {
        auto tile = artwork::make("FirstProjectBar");
        tile->name = "kind" + std::to_string(i);
        tile->child<display::TextField>("titleTxt")->setText(kind.name);
        tile->child<display::TextField>("idTxt")->setText(kind.id);
        const double rowHeight = tile->height();
        // Even indexes go left and odd ones right, and the whole-number division gives two tiles
        // the same row: i = 3 stands at x = 300 and one row height down.
        tile->x = (i % 2) * COLUMN_STEP;
        tile->y = (i / 2) * rowHeight;
        scroll_->info()->addChild(tile);
        tiles_.push_back(tile);
        headArr_.push_back(kind.picture);
        ++i;
    }
    // Runs after the last tile is added, since the scroll range depends on the finished content.
    scroll_->layout();
    pictures_.start(headArr_, PictureStrip::intoRows(tiles_, "picMc", 0));
}

void OrderProjectFirstView::onTap(display::Event& e) {
    if (isDrag()) return;
    for (size_t i = 0; i < tiles_.size() && i < kinds_.size(); ++i) {
        if (!isWithin(e.target, tiles_[i])) continue;
        // The "0" fills the technician's place, so the next page asks for projects by kind alone.
        if (auto nav = stack())
            nav->push(std::make_shared<OrderProjectSecondView>(draft_, kinds_[i].id, "0", kinds_[i].name));
        return;
    }
}

} // namespace app
