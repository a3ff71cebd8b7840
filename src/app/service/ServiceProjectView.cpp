/*
 * Shows one technician's projects as rows on a scrolling page. init builds the page, the scroll
 * area and the list in that order and then calls load, whose answer passes through loaded into the
 * list. A failed request puts a retry there that runs load again. The id given to the constructor
 * decides whether the page joins the customer side or serves the logged-in technician.
 */
#include "app/service/ServiceProjectView.h"

#include "app/data/Globe.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/manager/Api.h"
#include "app/service/CustomerSide.h"
#include "app/service/ServiceFormat.h"
#include "artwork/Artwork.h"
#include "display/TextField.h"

namespace app {

// technicianId_ is declared before customerSide_, so the flag tests the stored id and not the
// argument already moved from.
ServiceProjectView::ServiceProjectView(std::string technicianId)
    : technicianId_(std::move(technicianId)), customerSide_(!technicianId_.empty()) {
    name = "ServiceProjectView";
}
ServiceProjectView::~ServiceProjectView() = default;

void ServiceProjectView::init() {
    if (customerSide_)
        CustomerSide::join(*this);
    else
        clientBol = false;
    // Filled in only after the constructor has fixed customerSide_, so an own page is not taken
    // for a customer's.
    if (technicianId_.empty()) technicianId_ = Session::technicianId();
    page_ = addChild(artwork::make("AllListPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "服务内容");
    scroll_ = std::make_unique<ScrollArea>(page_->child<display::DisplayObject>("maskMc"),
                                           page_->child<display::Sprite>("info"));
    scroll_->setMaskHeight(Globe::SCREEN_HEIGHT - scroll_->maskTop());
    scroll_->layout();
    list_ = std::make_unique<RowList<rec::Project>>(
        *this, *scroll_, RowList<rec::Project>::Options{"ServiceProjectBar", "project", NO_PROJECTS_TEXT},
        [](display::Sprite& row, const rec::Project& p) {
            row.child<display::TextField>("projectTxt")->setText(p.name);
            row.child<display::TextField>("dateTxt")->setText("");
        });
    load();
}

void ServiceProjectView::load() {
    // A single request for page 1 with 100 rows; no further page is asked for.
    urlLoad(api::projectkk_findProjectByTechnicianId, {{"page", "1"}, {"rows", "100"}, {"tId", technicianId_}},
            &ServiceProjectView::loaded, [this](const UrlFailure&) { list_->showFailure([this] { load(); }); });
}

void ServiceProjectView::loaded(const Json& answer) {
    if (!rec::ok(answer)) return;
    auto projects = rec::parseList<rec::Project>(rec::rows(answer));
    ServiceFormat::sortProjects(projects);
    list_->show(std::move(projects));
}

} // namespace app
