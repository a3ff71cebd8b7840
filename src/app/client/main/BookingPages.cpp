#include "app/client/main/BookingPages.h"

#include "app/client/Cmain.h"
#include "app/data/Globe.h"
#include "app/kit/ScrollArea.h"
#include "display/Sprite.h"

namespace app::booking {

double tabBarHeight() { return Cmain::myBtns ? Cmain::myBtns->height() : 0; }

namespace {

/// The list of a page drawn from a list symbol (`maskMc`, `info`), its window ending at `bottom`.
std::unique_ptr<ScrollArea> listEndingAt(display::Sprite& page, double bottom) {
    auto scroll =
        std::make_unique<ScrollArea>(page.child<display::DisplayObject>("maskMc"), page.child<display::Sprite>("info"));
    scroll->setMaskHeight(bottom - scroll->maskTop());
    scroll->layout();
    return scroll;
}

} // namespace

std::unique_ptr<ScrollArea> listAboveTabBar(display::Sprite& page) {
    return listEndingAt(page, Globe::SCREEN_HEIGHT - tabBarHeight());
}

std::unique_ptr<ScrollArea> listAboveButton(display::Sprite& page, display::DisplayObject& button, double gap) {
    button.y = Globe::SCREEN_HEIGHT - tabBarHeight() - button.height() - gap;
    return listEndingAt(page, button.y - gap);
}

} // namespace app::booking
