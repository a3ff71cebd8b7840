/*
 * Keeps one content container per tab and shows one at a time through a single shared ScrollArea.
 * Containers and controls are collected in parallel, tab n at index n - 1; tabOf turns a tapped
 * object into a tab number, which switchTo accepts.
 */
#include "app/kit/TabbedList.h"

namespace app {

TabbedList::TabbedList(const display::Sprite& page, const std::string& prefix, int tabs,
                       display::DisplayObjectPtr maskMc) {
    for (int n = 1; n <= tabs; ++n) {
        infos_.push_back(page.child<display::Sprite>("info" + std::to_string(n)));
        controls_.push_back(page.child<display::DisplayObject>(prefix + std::to_string(n)));
    }
    highlight_ = page.child<display::DisplayObject>("titleBarMask");
    // front() needs an element, so `tabs` must be at least 1.
    scroll_ = std::make_unique<ScrollArea>(std::move(maskMc), infos_.front());
    for (size_t i = 1; i < infos_.size(); ++i) infos_[i]->visible = false;
    infos_.front()->visible = true;
}

int TabbedList::tabOf(const display::DisplayObject* target) const {
    for (size_t i = 0; i < controls_.size(); ++i)
        if (isWithin(target, controls_[i])) return static_cast<int>(i) + 1;
    return 0;
}

void TabbedList::switchTo(int n) {
    // The 0 that tabOf returns for a tap elsewhere ends here.
    if (n < 1 || n > tabCount()) return;
    highlight_->x = controls_[static_cast<size_t>(n - 1)]->x;
    // Hiding comes before showing, so switching to the current tab leaves it visible.
    info(curPage_)->visible = false;
    curPage_ = n;
    auto& shown = info(n);
    shown->visible = true;
    scroll_->setInfo(shown);
    scroll_->layout();
}

void TabbedList::layout(int n) { scroll_->layout(*info(n)); }

double TabbedList::barLength(int n) const { return scroll_->barLengthOf(*info(n)); }

} // namespace app
