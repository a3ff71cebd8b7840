#pragma once

#include <memory>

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

private:
    BookingDraftPtr draft_;
};

} // namespace app
