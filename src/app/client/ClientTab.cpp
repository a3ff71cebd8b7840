#include "app/client/ClientTab.h"

#include "artwork/Artwork.h"
#include "display/TextField.h"

namespace app {

void ClientTabTitleView::init() {
    inNum = 0;
    backable = false;
    auto page = addChild(artwork::make("ClientTabTitlePage"));
    page->name = "myPage";
    page->child<display::TextField>("titleBar.titleTxt")->setText(title_);
    // A tab's first page has nowhere to go back to and nothing to add.
    page->child<display::DisplayObject>("titleBar.backBtn")->visible = false;
    page->child<display::DisplayObject>("titleBar.addBtn")->visible = false;
}

} // namespace app
