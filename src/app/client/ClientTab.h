#pragma once

#include <memory>

#include "app/kit/MySprite.h"
#include "app/kit/NavStack.h"
// Declared here before it had a header of its own; it comes along for the pages that use it.
#include "app/client/ClientTabTitleView.h"

namespace app {

/// What the four customer tab containers share: they stand in place at once, never answer the
/// back key, fade when the tab bar switches them, and keep their pages on a stack whose root is
/// the tab's first page (`myPage`). The shell's tab bar shows while the top page asks for it
/// (`MySprite::tabBar`).
class ClientTab : public MySprite {
public:
    ClientTab();

    /// The tab's first page; it lives as long as the tab.
    MySpritePtr myPage;
    /// The pages opened in this tab, `myPage` at the bottom.
    const std::shared_ptr<NavStack> nav;

    /// Leaves every page but the first, whether on the stack or opened beside it, and shows the
    /// first again: after a logout no page of the last customer stays open.
    void closePages();

protected:
    /// Puts the first page on the tab and makes it the stack's root.
    template <class Page>
    std::shared_ptr<Page> setFirstPage(std::shared_ptr<Page> page) {
        addChild(page);
        myPage = page;
        nav->setRoot(page);
        return page;
    }
};

} // namespace app
