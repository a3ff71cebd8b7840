/*
 * Sets up what the tabs share: a page stack whose top page decides whether the bar shows, and a
 * way back to the first page.
 */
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

void ClientTab::closePages() {
    nav->closeAbove();
    // Pages some tabs still open as plain children, not on the stack.
    std::vector<MySpritePtr> others;
    // Collected first and cleared afterwards, since clearing a page can take it out of the
    // children being counted.
    for (int i = 0; i < numChildren(); ++i)
        if (auto page = std::dynamic_pointer_cast<MySprite>(childAt(i)); page && page != myPage && !page->hasLeft())
            others.push_back(page);
    for (auto& page : others) page->clearFn();
    if (!myPage) return;
    if (!myPage->visible || myPage->alpha < 1) myPage->changeVisible(true);
    if (nav->onTop) nav->onTop(*myPage);
}

} // namespace app
