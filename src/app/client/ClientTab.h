#pragma once

#include <memory>
#include <string>

#include "app/MySprite.h"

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

/// The first page of a tab whose screens are still to come: the tab's title bar on the page
/// background.
class ClientTabTitleView : public MySprite {
public:
    explicit ClientTabTitleView(std::string title) : title_(std::move(title)) {}
    void init() override;
    const std::string& title() const { return title_; }

private:
    std::string title_;
};

} // namespace app
