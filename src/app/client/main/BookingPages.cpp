#include "app/client/main/BookingPages.h"

#include "app/client/Cmain.h"
#include "app/data/Globe.h"
#include "app/kit/ScrollArea.h"
#include "display/Sprite.h"

namespace app::booking {

double tabBarHeight() { return Cmain::myBtns ? Cmain::myBtns->height() : 0; }

std::unique_ptr<ScrollArea> listAboveTabBar(display::Sprite& page) {
    auto scroll =
        std::make_unique<ScrollArea>(page.child<display::DisplayObject>("maskMc"), page.child<display::Sprite>("info"));
    scroll->setMaskHeight(Globe::SCREEN_HEIGHT - tabBarHeight() - scroll->maskTop());
    scroll->layout();
    return scroll;
}

} // namespace app::booking
