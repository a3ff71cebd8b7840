/*
 * Fills a page of income and ranking texts from one server answer. init() blanks the fields and
 * sends the request; loaded() walks the same FIELDS table to copy each value into its text, so a
 * new figure needs only a new pair there.
 */
#include "app/service/ServiceIncomeView.h"

#include "app/data/Globe.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/manager/Api.h"
#include "app/manager/Records.h"
#include "artwork/Artwork.h"
#include "display/TextField.h"

namespace app {

ServiceIncomeView::ServiceIncomeView() { name = "ServiceIncomeView"; }

void ServiceIncomeView::init() {
    clientBol = false;
    page_ = addChild(artwork::make("ServiceIncomePage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "我的收入");
    for (const auto& f : FIELDS) page_->child<display::TextField>(f[0])->setText("");
    urlLoad(api::technician_findIncomeAndRanking, {{"id", Session::technicianId()}}, &ServiceIncomeView::loaded);
}

void ServiceIncomeView::loaded(const Json& answer) {
    // On a refused answer the texts stay blank.
    if (!rec::ok(answer)) return;
    // As sent: no unit, sign or formatting added.
    for (const auto& f : FIELDS) page_->child<display::TextField>(f[0])->setText(rec::text(answer, f[1]));
}

} // namespace app
