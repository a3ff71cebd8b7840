/*
 * Fills the home tab: init sets its first page, and each add call pushes a newly made page on the
 * tab's stack and answers true.
 */
#include "app/client/ClientMain.h"

#include "app/client/account/ClientNewCouponView.h"
#include "app/client/main/ClientMainView.h"
#include "app/client/main/lesson/LessonListView.h"
#include "app/service/ServiceProjectView.h"
#include "app/service/ServiceScoreView.h"

namespace app {

void ClientMain::init() { setFirstPage(std::make_shared<ClientMainView>()); }

// The cast is unchecked: it relies on init having put a ClientMainView in myPage, and before init
// it yields nullptr.
std::shared_ptr<ClientMainView> ClientMain::home() const { return std::static_pointer_cast<ClientMainView>(myPage); }

BookingDraftPtr ClientMain::startDraft(BookingDraft::Mode mode, bool fromFavourites) {
    // A new object rather than a cleared one, so a page still holding the earlier draft keeps its
    // own.
    draft_ = std::make_shared<BookingDraft>();
    draft_->mode = mode;
    draft_->fromFavourites = fromFavourites;
    return draft_;
}

bool ClientMain::addLessonList() {
    nav->push(std::make_shared<LessonListView>());
    return true;
}

bool ClientMain::addNewCoupon() {
    nav->push(std::make_shared<ClientNewCouponView>());
    return true;
}

bool ClientMain::addProject(const std::string& technicianId) {
    nav->push(std::make_shared<ServiceProjectView>(technicianId));
    return true;
}

bool ClientMain::addScore(const std::string& technicianId) {
    nav->push(std::make_shared<ServiceScoreView>(technicianId));
    return true;
}

} // namespace app
