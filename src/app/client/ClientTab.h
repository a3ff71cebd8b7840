#pragma once

#include <memory>

#include "app/kit/MySprite.h"
// Declared here before it had a header of its own; it comes along for the pages that use it.
#include "app/client/ClientTabTitleView.h"

namespace app {

/// What the four customer tab containers share: they stand in place at once, never answer the
/// back key, fade when the tab bar switches them, and keep their first page in `myPage`.
class ClientTab : public MySprite {
public:
    ClientTab() {
        inNum = 0;
        backable = false;
        changeNum = 1;
    }

    /// The tab's first page; it lives as long as the tab.
    MySpritePtr myPage;
};

} // namespace app
