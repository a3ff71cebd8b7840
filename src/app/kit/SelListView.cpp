/*
 * Shows a list of labelled rows and runs one picking session at a time. `open` ends the earlier
 * session, keeps the page weakly, subscribes to taps and to the page's leaving, and then fills the
 * list. Each row carries its id, label, index and tag in its own text fields, and `onTap` reads
 * the answer back from them. A chosen row, a tap on `selBack` and the page's leaving all end in
 * `close`, which drops the subscriptions and the rows.
 */
#include "app/kit/SelListView.h"

#include "app/data/Globe.h"
#include "app/kit/MySprite.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"
#include "display/TextField.h"

namespace app {

SelListView::SelListView() {
    name = "mySelList";
    myPage = addChild(artwork::make("SelListPage"));
    myPage->name = "myPage";
    info_ = myPage->child<display::Sprite>("info");
    selBack_ = myPage->child<display::DisplayObject>("selBack");
    scroll_ = std::make_unique<ScrollArea>(myPage->child<display::DisplayObject>("maskMc"), info_);
}

void SelListView::showList(const std::vector<std::string>& labels, const std::vector<std::string>& ids, int tag) {
    visible = true;
    // The window takes the screen's height less the same margin above and below.
    const double top = scroll_->maskTop();
    // With a screen of 1000 and the window at 100 the height becomes 800. A margin that would
    // leave no height keeps the old one.
    if (Globe::SCREEN_HEIGHT > 2 * top) scroll_->setMaskHeight(Globe::SCREEN_HEIGHT - 2 * top);
    for (size_t i = 0; i < labels.size(); ++i) {
        auto row = artwork::make("SelListPageBar");
        row->name = "row" + std::to_string(i);
        row->mouseChildren = false;
        row->child<display::TextField>("txt")->setText(labels[i]);
        row->child<display::TextField>("idTxt")->setText(i < ids.size() ? ids[i] : std::string());
        row->child<display::TextField>("parTxt")->setText(std::to_string(tag));
        row->child<display::TextField>("sizeTxt")->setText(std::to_string(i));
        scroll_->addRow(row);
    }
    // A short list is centred on the screen: 300 high on 1000 stands at y 350.
    if (scroll_->fits())
        info_->y = (static_cast<double>(Globe::SCREEN_HEIGHT) - info_->height()) / 2;
    else
        info_->y = scroll_->maskTop();
}

void SelListView::choose(MySprite& page, const std::vector<std::string>& labels, const std::vector<std::string>& ids,
                         int tag, PickHandler onPick) {
    if (orvessa::mySelList) orvessa::mySelList->open(page, labels, ids, tag, std::move(onPick));
}

void SelListView::open(MySprite& page, const std::vector<std::string>& labels, const std::vector<std::string>& ids,
                       int tag, PickHandler onPick) {
    // Comes before the check on the page, so even a refused opening ends the earlier session. It
    // also empties the list, to which `showList` only adds.
    close();
    if (page.hasLeft()) return;
    page_ = std::static_pointer_cast<MySprite>(page.shared_from_this());
    onPick_ = std::move(onPick);
    tap_ = listen(display::EventType::tap, [this](display::Event& e) { onTap(e); });
    pageLeft_ = page.listen(MySprite::LEFT, [this](display::Event&) { close(); });
    showList(labels, ids, tag);
}

void SelListView::close() {
    tap_.reset();
    pageLeft_.reset();
    page_.reset();
    onPick_ = nullptr;
    // The session is ended above in either case; only the work on the rows is skipped when there
    // is nothing to hide or remove.
    if (!visible && info_->numChildren() == 0) return;
    visible = false;
    scroll_->layout();
    scroll_->clearRows();
}

void SelListView::onTap(display::Event& e) {
    if (isDrag()) return;
    if (auto row = rowOf(e.target)) {
        // The texts are copied out before `close` removes the rows.
        Pick pick{row->child<display::TextField>("idTxt")->text(), row->child<display::TextField>("txt")->text(),
                  std::stoi(row->child<display::TextField>("sizeTxt")->text()),
                  std::stoi(row->child<display::TextField>("parTxt")->text())};
        auto page = page_.lock();
        // Taken out first because `close` clears `onPick_`. The handler runs last, so it may open
        // the picker again without that new session being closed here.
        auto onPick = std::move(onPick_);
        close();
        if (page && !page->hasLeft() && onPick) onPick(pick);
    } else if (isBack(e.target)) {
        close();
    }
}

// Showing starts no session and adds no rows; `open` does both.
void SelListView::changeVisible(bool show) {
    if (show)
        visible = true;
    else
        close();
}

display::SpritePtr SelListView::rowOf(const display::DisplayObject* target) const {
    for (auto& c : info_->children())
        if (isWithin(target, c)) return std::static_pointer_cast<display::Sprite>(c);
    return nullptr;
}

} // namespace app
