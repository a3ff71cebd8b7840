/*
 * Looks up the title bar's parts in a page's artwork, fills them in from the options and ties the
 * tap listeners to the page, then returns the parts by value.
 */
#include "app/kit/TitleBar.h"

#include "app/data/Globe.h"
#include "app/kit/MySprite.h"
#include "app/orvessa.h"

namespace app {

TitleBar TitleBar::bind(MySprite& page, const display::Sprite& artwork, const std::string& title, Options options) {
    TitleBar t;
    t.bar = artwork.child<display::Sprite>(options.path);
    t.titleTxt = t.bar->child<display::TextField>("titleTxt");
    t.backBtn = t.bar->child<display::DisplayObject>("backBtn");
    t.addBtn = t.bar->child<display::DisplayObject>("addBtn");
    t.titleTxt->setText(title);
    t.backBtn->visible = options.back;
    // Must be read before the handler is moved into the listener below.
    t.addBtn->visible = static_cast<bool>(options.onRight);
    if (options.back)
        page.listenOn(*t.backBtn, display::EventType::tap,
                      [](display::Event&) { orvessa::pushBackEvent(Globe::BACK_TOUCHED); });
    if (options.onRight)
        page.listenOn(*t.addBtn, display::EventType::tap, [onRight = std::move(options.onRight)](display::Event&) {
            // A tap is dropped while isDrag() holds.
            if (!isDrag()) onRight();
        });
    return t;
}

} // namespace app
