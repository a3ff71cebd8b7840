#include "app/client/ClientTabTitleView.h"

#include "app/kit/TitleBar.h"
#include "artwork/Artwork.h"

namespace app {

void ClientTabTitleView::init() {
    inNum = 0;
    backable = false;
    auto page = addChild(artwork::make("ClientTabTitlePage"));
    page->name = "myPage";
    // A tab's first page has nowhere to go back to and nothing to add.
    TitleBar::Options options;
    options.back = false;
    TitleBar::bind(*this, *page, title_, options);
}

} // namespace app
