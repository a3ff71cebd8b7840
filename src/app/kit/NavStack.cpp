/*
 * Keeps the order of a container's pages in a list of weak pointers, root first, and drives their
 * show, hide and exit transitions. Destroyed or leaving pages are pruned before the list is read,
 * so positions count only live pages. Closing methods take a page off the list first and call
 * clearFn last, because clearFn runs outside code that may use the stack again.
 */
#include "app/kit/NavStack.h"

#include <algorithm>

namespace app {

std::shared_ptr<NavStack> NavStack::make(MySprite& container) {
    return std::shared_ptr<NavStack>(new NavStack(container));
}

MySpritePtr NavStack::live(const std::weak_ptr<MySprite>& p) {
    auto page = p.lock();
    return page && !page->hasLeft() ? page : nullptr;
}

// Const queries call this too, which is why pages_ is mutable.
void NavStack::prune() const {
    std::erase_if(pages_, [](const std::weak_ptr<MySprite>& p) { return !live(p); });
}

void NavStack::setRoot(const MySpritePtr& page) {
    prune();
    page->stack_ = weak_from_this();
    // A page already listed is moved to the bottom rather than entered twice; a former root then
    // stands directly above it.
    std::erase_if(pages_, [&](const std::weak_ptr<MySprite>& p) { return p.lock() == page; });
    pages_.insert(pages_.begin(), page);
}

void NavStack::pushPage(const MySpritePtr& page, PushOptions options) {
    // Taken before the new page is listed, or it would be the new page itself.
    auto below = topPage();
    // Link and list entry come before addChild, which can run the page's init; init can then
    // already use stack().
    page->stack_ = weak_from_this();
    pages_.push_back(page);
    container_->addChild(page);
    if (below && options.hideBelow) below->changeVisible(false);
    // The page may have left during its own init (a page that finds nothing to show).
    if (onTop && !page->hasLeft()) onTop(*page);
}

void NavStack::back() {
    if (!shown()) return;
    prune();
    if (pages_.size() < 2) return;
    // Never null here, as prune has just removed the dead entries. The strong reference keeps the
    // page alive until clearFn is called.
    auto leaving = live(pages_.back());
    pages_.pop_back();
    auto shownNow = topPage();
    if (shownNow) {
        shownNow->changeVisible(true);
        if (onTop) onTop(*shownNow);
    }
    leaving->clearFn();
}

void NavStack::back(const MySprite& page) {
    if (topPage().get() == &page) back();
}

// Tests the same conditions as back(page), but not the page's own backable or backClickAble.
bool NavStack::answersBack(const MySprite& page) const { return shown() && size() >= 2 && topPage().get() == &page; }

void NavStack::leave(const MySprite& page) {
    prune();
    // The search starts above the root; an empty list has no element to skip.
    auto at = std::find_if(pages_.begin() + (pages_.empty() ? 0 : 1), pages_.end(),
                           [&](const std::weak_ptr<MySprite>& p) { return p.lock().get() == &page; });
    if (at == pages_.end()) return; // not here, or the root
    auto leaving = live(*at);
    // Worked out before the erase, which invalidates the iterator. In root, A, B, leaving A shows
    // nothing, while leaving B shows A.
    const bool wasTop = std::next(at) == pages_.end();
    pages_.erase(at);
    if (wasTop)
        if (auto shownNow = topPage()) {
            shownNow->changeVisible(true);
            if (onTop) onTop(*shownNow);
        }
    leaving->clearFn();
}

void NavStack::closeFlow(const MySprite& from, const MySprite* keep) {
    prune();
    auto start = std::find_if(pages_.begin(), pages_.end(),
                              [&](const std::weak_ptr<MySprite>& p) { return p.lock().get() == &from; });
    if (start == pages_.end() || start == pages_.begin()) return; // the root stays
    // With root, A, B, C, closing from A and keeping C collects A and B and leaves root, C. No
    // page is shown and onTop is not raised.
    std::vector<MySpritePtr> closing;
    for (auto it = start; it != pages_.end(); ++it)
        if (auto p = live(*it); p && p.get() != keep) closing.push_back(p);
    std::erase_if(pages_, [&](const std::weak_ptr<MySprite>& p) {
        return std::find(closing.begin(), closing.end(), p.lock()) != closing.end();
    });
    // Beneath the page in view: they slide out to the left, as pages a flow has passed do.
    for (auto& p : closing) {
        p->outNum = 2;
        p->clearFn();
    }
}

void NavStack::closeAbove(const MySprite* keep) {
    // With only the root there is no flow start and nothing happens. If keep is itself the flow
    // start, it stays and the pages above it go.
    if (auto start = flowStart()) closeFlow(*start, keep);
}

MySpritePtr NavStack::below(const MySprite& page) const {
    prune();
    // Starting at 1 gives the root no page below it.
    for (std::size_t i = 1; i < pages_.size(); ++i)
        if (pages_[i].lock().get() == &page) return pages_[i - 1].lock();
    return nullptr;
}

MySpritePtr NavStack::flowStart() const {
    prune();
    return pages_.size() >= 2 ? pages_[1].lock() : nullptr;
}

MySpritePtr NavStack::topPage() const {
    prune();
    return pages_.empty() ? nullptr : pages_.back().lock();
}

MySpritePtr NavStack::root() const {
    prune();
    return pages_.empty() ? nullptr : pages_.front().lock();
}

std::size_t NavStack::size() const {
    prune();
    return pages_.size();
}

bool NavStack::contains(const MySprite& page) const {
    prune();
    return std::any_of(pages_.begin(), pages_.end(),
                       [&](const std::weak_ptr<MySprite>& p) { return p.lock().get() == &page; });
}

// Reads the container's own flag only; a hidden ancestor is not considered.
bool NavStack::shown() const { return container_->visible; }

} // namespace app
