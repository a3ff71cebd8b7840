#include "app/client/main/BookingPages.h"

#include "app/client/ClientMain.h"
#include "app/client/Cmain.h"

namespace app::booking {

std::shared_ptr<ClientMain> homeTab() { return Cmain::myMain.lock(); }

bool homeTabShown() {
    auto main = homeTab();
    return main && main->visible;
}

void showTabBar(bool show) {
    if (Cmain::myBtns) Cmain::myBtns->visible = show;
}

double tabBarHeight() { return Cmain::myBtns ? Cmain::myBtns->height() : 0; }

} // namespace app::booking
