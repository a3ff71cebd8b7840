#pragma once
// The booking pages of a project, from the home page as a customer goes there.

#include "../BookingFixture.h"
#include "app/AllPages.h"
#include "app/AttView.h"
#include "app/client/main/TimeWheel.h"
#include "app/client/main/project/ClientProjectDetView.h"
#include "app/client/main/project/OrderProjectFirstView.h"
#include "app/client/main/project/OrderProjectSecondView.h"
#include "app/client/main/service/OrderServiceView.h"
#include "display/Clip.h"
#include "display/TextField.h"

namespace apptest {

using namespace app;

class ProjectPages : public apptest::BookingFixture {
protected:
    std::shared_ptr<ClientMain> main() { return Cmain::myMain.lock(); }
    std::shared_ptr<ClientProjectDetView> detail() { return main()->nav->find<ClientProjectDetView>(); }
    std::string timeBar() { return h().text("timeShowMc.txt"); }
    /// The detail of 中式推拿 opened again over the page on top, in a booking of its own.
    void pushDetail(BookingDraft::Mode mode = BookingDraft::Mode::byProject, bool fromFavourites = false) {
        main()->nav->push(
            std::make_shared<ClientProjectDetView>(main()->startDraft(mode, fromFavourites), "7", "中式推拿"));
    }
};

} // namespace apptest
