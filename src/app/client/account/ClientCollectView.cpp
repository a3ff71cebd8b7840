/*
 * Shows the customer's favourite projects and technicians as two lists that share one window, with
 * one on view at a time. init builds both lists and asks for the technicians; their first answer
 * sets off the request for the projects, and after that each list reloads on its own refresh
 * event. Each answer fills the rows first and then starts the pictures, which are matched to the
 * rows by index. A tapped row leaves its record's id in ClientMainView and opens the detail page
 * through the account tab.
 */
#include "app/client/account/ClientCollectView.h"

#include <algorithm>
#include <cmath>

#include "app/client/ClientAccount.h"
#include "app/client/main/BookingPages.h"
#include "app/client/main/ClientMainView.h"
#include "app/client/main/service/ServiceText.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "artwork/Artwork.h"
#include "display/TextField.h"

namespace app {

namespace {

/// Both lists spring back a little faster than other lists.
constexpr double kSpringSeconds = 0.2;

// Null while the page is in no stack, so callers test the result before they open a page.
ClientAccount* accountOf(const MySprite& page) {
    auto s = page.stack();
    return s ? s->host<ClientAccount>() : nullptr;
}

} // namespace

// Rounds a score up to whole hearts after limiting it to 0 to 5: 3.2 gives 4, 0 gives 0, 7 gives
// 5. A technician without a score gets 0.
int ClientCollectView::hearts(const rec::Technician& t) {
    return t.score ? static_cast<int>(std::ceil(std::clamp(*t.score, 0.0, 5.0))) : 0;
}

ClientCollectView::ClientCollectView() { name = "ClientCollectView"; }

ClientCollectView::~ClientCollectView() = default;

void ClientCollectView::init() {
    page_ = addChild(artwork::make("ClientCollectPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, TITLE);
    highlight_ = page_->child<display::DisplayObject>("titleBarMask");

    // One window, two lists in it: each has its own content and drag, one is on view.
    const auto mask = page_->child<display::DisplayObject>("maskMc");
    // The window ends at the tab bar: with a screen 1136 high, a bar of 100 and the mask at y 180
    // it is 856 high. This is set before the scroll areas are built on the mask and laid out.
    mask->setHeight(Globe::SCREEN_HEIGHT - booking::tabBarHeight() - mask->y);
    scroll1_ = std::make_unique<ScrollArea>(mask, page_->child<display::Sprite>("info1"));
    scroll2_ = std::make_unique<ScrollArea>(mask, page_->child<display::Sprite>("info2"));
    for (auto* s : {scroll1_.get(), scroll2_.get()}) {
        s->springSeconds = kSpringSeconds;
        s->layout();
    }

    projects_ = std::make_unique<RowList<rec::Project>>(
        *this, *scroll1_, RowList<rec::Project>::Options{"ProjectBar", "project", NO_PROJECTS_TEXT},
        [](display::Sprite& row, const rec::Project& p) {
            row.child<display::TextField>("titleTxt")->setText(p.name);
            row.child<display::TextField>("idTxt")->setText(p.id);
        });
    technicians_ = std::make_unique<RowList<rec::Technician>>(
        *this, *scroll2_, RowList<rec::Technician>::Options{"ServiceBar", "service", NO_TECHNICIANS_TEXT},
        [](display::Sprite& row, const rec::Technician& t) {
            // A favourite's distance is not known here.
            for (const char* d : {"disAttTxt", "disTxt"})
                if (auto field = row.childOrNull<display::DisplayObject>(d)) field->visible = false;
            row.child<display::TextField>("nameTxt")->setText(t.name);
            row.child<display::TextField>("numTxt")->setText(rec::numberText(t.orderCount));
            row.child<display::TextField>("idTxt")->setText(t.id);
            service::fillHearts(row, hearts(t));
        });
    // The static selection is written before the page opens and stays set even when there is no
    // account tab to open it.
    projects_->onChoose([this](const rec::Project& p) {
        ClientMainView::collectProId = p.id;
        ClientMainView::collectProName = p.name;
        if (auto* account = accountOf(*this)) account->addPro(p.id, p.name);
    });
    technicians_->onChoose([this](const rec::Technician& t) {
        ClientMainView::collectSerId = t.id;
        if (auto* account = accountOf(*this)) account->addSer(t.id);
    });
    for (int n = 1; n <= 2; ++n)
        bindTap(page_->child<display::DisplayObject>("titleBar" + std::to_string(n)), [this, n] { selectTab(n); },
                {.afterDrag = true});
    // Runs after both lists and scroll areas exist, because selectTab uses all four.
    selectTab(1);

    listenRoot(Globe::PRO_REFRESH, [this](display::Event&) { loadProjects(); });
    // Also the head-refresh event of the account pages: the technicians are read again then too.
    listenRoot(Globe::SER_REFRESH, [this](display::Event&) { loadTechnicians(); });
    // Only the technicians are asked for here; techniciansCom follows with the projects.
    loadTechnicians();
}

// The highlight moves to the chosen title's x, exactly one list is put on view, and that list's
// scroll area is laid out again. No data is loaded, so changing tabs keeps the rows.
void ClientCollectView::selectTab(int n) {
    curPage_ = n;
    highlight_->x = page_->child<display::DisplayObject>("titleBar" + std::to_string(n))->x;
    projects_->setOnView(n == 1);
    technicians_->setOnView(n == 2);
    (n == 1 ? scroll1_ : scroll2_)->layout();
}

void ClientCollectView::loadTechnicians() {
    urlLoad(api::technician_showCollectedTechnicians, {{"page", "1"}, {"rows", "100"}, {"cId", Session::customerId()}},
            &ClientCollectView::techniciansCom, [this](const UrlFailure&) {
                // A failure leaves firstLoad_ set, so a retry from either tab that gets an answer
                // still leads on to the projects. Once the projects have been asked for, a failed
                // reload touches the technicians' list alone.
                technicians_->showFailure([this] { loadTechnicians(); });
                // The projects wait for the technicians: their tab offers the same retry meanwhile.
                if (firstLoad_) projects_->showFailure([this] { loadTechnicians(); });
            });
}

void ClientCollectView::loadProjects() {
    urlLoad(api::projectkk_findProjectByCollection, {{"page", "1"}, {"rows", "100"}, {"cId", Session::customerId()}},
            &ClientCollectView::projectsCom,
            [this](const UrlFailure&) { projects_->showFailure([this] { loadProjects(); }); });
}

void ClientCollectView::techniciansCom(const Json& answer) {
    if (rec::ok(answer)) {
        technicians_->show(rec::parseList<rec::Technician>(rec::rows(answer)));
        std::vector<std::string> photos;
        // A technician without a photo still adds an empty entry: skipping it would shift every
        // later picture to the wrong row.
        for (const auto& t : technicians_->records()) photos.push_back(t.photo);
        technicianPictures_.start(std::move(photos),
                                  PictureStrip::intoRows(technicians_->rows(), "picMc", PHOTO_WIDTH));
    }
    // The projects are asked for once the technicians answered, whatever they said.
    if (firstLoad_) {
        // Cleared before the call, so later technician reloads do not ask for the projects again.
        firstLoad_ = false;
        loadProjects();
    }
}

void ClientCollectView::projectsCom(const Json& answer) {
    // A refusal keeps the rows and pictures of the last good answer.
    if (!rec::ok(answer)) return;
    projects_->show(rec::parseList<rec::Project>(rec::rows(answer)));
    std::vector<std::string> pictures;
    for (const auto& p : projects_->records()) pictures.push_back(p.smallPicture);
    // A project's picture is wider than high: it fills the row's square box, cropped.
    projectPictures_.start(std::move(pictures), [rows = projects_->rows()](std::size_t i, const display::BitmapPtr& b) {
        // The callback holds its own copy of the row container, taken when the loading started,
        // and an index beyond its end is ignored.
        if (i >= rows.size()) return;
        auto holder = rows[i]->child<display::Sprite>("picMc");
        // The box is emptied first, so the picture replaces what was there and does not pile up on
        // it.
        holder->removeChildren();
        holder->addChild(PictureStrip::cover(b, PHOTO_WIDTH, PHOTO_WIDTH));
    });
}

} // namespace app
