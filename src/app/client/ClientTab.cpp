#include "app/client/ClientTab.h"

#include "app/client/Cmain.h"

namespace app {

ClientTab::ClientTab() : nav(NavStack::make(*this)) {
    inNum = 0;
    backable = false;
    changeNum = 1;
    nav->onTop = [](MySprite& top) {
        if (Cmain::myBtns) Cmain::myBtns->visible = top.tabBar;
    };
}

} // namespace app
