#include "app/client/ClientMain.h"

#include "app/client/main/ClientMainView.h"

namespace app {

void ClientMain::init() { setFirstPage(std::make_shared<ClientMainView>()); }

std::shared_ptr<ClientMainView> ClientMain::home() const { return std::static_pointer_cast<ClientMainView>(myPage); }

BookingDraftPtr ClientMain::startDraft(BookingDraft::Mode mode, bool fromFavourites) {
    draft_ = std::make_shared<BookingDraft>();
    draft_->mode = mode;
    draft_->fromFavourites = fromFavourites;
    return draft_;
}

} // namespace app
