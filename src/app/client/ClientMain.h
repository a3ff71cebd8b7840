#pragma once

#include <memory>
#include <string>

#include "app/client/ClientTab.h"
#include "app/client/main/BookingDraft.h"
// The other three tabs were declared here when pages began to reach them; they come along.
#include "app/client/ClientAccount.h"
#include "app/client/ClientOrder.h"
#include "app/client/ClientSetting.h"

namespace app {

class ClientMainView;

/// Tab 1, home: the home page at the root of its stack, and the booking and lesson pages opened
/// over it. It holds the draft of the booking begun last.
class ClientMain : public ClientTab {
public:
    ClientMain() { name = "myMain"; }

    void init() override;
    std::shared_ptr<ClientMainView> home() const;

    /// Begins a booking: a fresh draft that the booking's pages share.
    BookingDraftPtr startDraft(BookingDraft::Mode mode, bool fromFavourites = false);
    /// The draft of the booking begun last; nullptr before the first.
    const BookingDraftPtr& draft() const { return draft_; }

    // Pages other areas open in this tab.
    /// The lessons, from the home page.
    bool addLessonList();
    /// The coupon-code entry, from a booking's coupon choice.
    bool addNewCoupon();
    /// A technician's projects and ratings, from the technician detail.
    bool addProject(const std::string& technicianId);
    bool addScore(const std::string& technicianId);

private:
    BookingDraftPtr draft_;
};

} // namespace app
