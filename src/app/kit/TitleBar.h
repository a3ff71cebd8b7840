#pragma once

#include <functional>
#include <string>

#include "display/DisplayObject.h"
#include "display/Sprite.h"
#include "display/TextField.h"

namespace app {

class MySprite;

/// Binds the title bar of a page's artwork (`titleBar`: titleTxt, backBtn, addBtn): sets the
/// title, makes a tap on backBtn the back key (so the page's back rule decides), and gives
/// addBtn a handler or hides it. The taps are heard for as long as the page is live.
///
///     titleBar_ = TitleBar::bind(*this, *page_, "登录");
///     TitleBar::bind(*this, *page_, "我的地址", {.onRight = [this] { addAddress(); }});
class TitleBar {
public:
    struct Options {
        /// Shows backBtn; a tab's first page has nowhere to go back to.
        bool back = true;
        /// The right control's action; addBtn is hidden without one.
        std::function<void()> onRight;
        /// Where the bar lies in the artwork.
        std::string path = "titleBar";
    };

    static TitleBar bind(MySprite& page, const display::Sprite& artwork, const std::string& title, Options options);
    static TitleBar bind(MySprite& page, const display::Sprite& artwork, const std::string& title) {
        return bind(page, artwork, title, Options{});
    }

    display::SpritePtr bar;
    display::TextFieldPtr titleTxt;
    display::DisplayObjectPtr backBtn;
    display::DisplayObjectPtr addBtn;
};

} // namespace app
