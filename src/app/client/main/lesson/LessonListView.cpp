/*
 * Shows the published lessons as a scrolling list and opens one on a press. `init` builds the page
 * and the list before it calls `load`; `listCom` turns the answer into rows and then starts their
 * pictures. A failed request shows a retry in the list that runs `load` again.
 */
#include "app/client/main/lesson/LessonListView.h"

#include "app/client/main/BookingPages.h"
#include "app/client/main/lesson/LessonDetView.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/TitleBar.h"
#include "artwork/Artwork.h"
#include "display/TextField.h"

namespace app {

LessonListView::LessonListView() { name = "LessonListView"; }

LessonListView::~LessonListView() = default;

void LessonListView::init() {
    page_ = addChild(artwork::make("AllListPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, TITLE);
    scroll_ = booking::listAboveTabBar(*page_);
    list_ = std::make_unique<RowList<rec::Notice>>(*this, *scroll_,
                                                   RowList<rec::Notice>::Options{"LessonBar", "lesson", EMPTY_TEXT},
                                                   [](display::Sprite& row, const rec::Notice& n) {
                                                       row.child<display::TextField>("titleTxt")->setText(n.title);
                                                       row.child<display::TextField>("desTxt")->setText(n.summary());
                                                       row.child<display::TextField>("idTxt")->setText(n.id);
                                                   });
    list_->onChoose([this](const rec::Notice& n) {
        if (auto s = stack()) s->push(std::make_shared<LessonDetView>(n.id));
    });
    // A booking from the favourites takes the home tab: the lessons make way.
    listenRoot(Globe::COL_START, [this](display::Event&) { clearFn(); });
    // Comes last because the answer and the failure handler both use `list_`.
    load();
}

void LessonListView::load() {
    // One request asks for page 1 with 100 rows; no further page is asked for here.
    urlLoad(api::notice_findAll, {{"page", "1"}, {"rows", "100"}}, &LessonListView::listCom,
            [this](const UrlFailure&) { list_->showFailure([this] { load(); }); });
}

void LessonListView::listCom(const Json& answer) {
    if (!rec::ok(answer)) return;
    list_->show(rec::parseList<rec::Notice>(rec::rows(answer)));
    std::vector<std::string> paths;
    // Paths are taken from the shown records in order, so picture i belongs to row i. Lessons
    // without a picture still add their entry, which keeps the two aligned.
    for (const auto& n : list_->records()) paths.push_back(n.picture);
    pictures_.start(std::move(paths), PictureStrip::intoRows(list_->rows(), "picMc", PICTURE_WIDTH));
}

} // namespace app
