#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "app/kit/MySprite.h"

namespace app {

/// How `NavStack::push` treats the page below.
struct PushOptions {
    /// Hides the page below once the new one is on (an overlay that lets it show through passes
    /// false).
    bool hideBelow = true;
};

/// The pages of one tab or shell, the first (the root) at the bottom. A page reaches its host and
/// its neighbours only through its stack: `push` opens a page over the top one, `back` leaves the
/// top one and shows the one below, `closeFlow` ends a whole flow (the pages of a booking once
/// it is saved), and `top<T>`/`find<T>` find a page of a kind.
///
/// The stack lives with its container (a tab, a shell), which owns the pages as its children;
/// pages hold it weakly. A page that leaves by itself (`clearFn`) drops out of the stack.
class NavStack : public std::enable_shared_from_this<NavStack> {
public:
    /// A stack whose pages are children of `container`.
    static std::shared_ptr<NavStack> make(MySprite& container);

    /// Makes `page` the bottom page (it must already be a child of the container): the one
    /// shown when everything above has gone. `back` never takes it off.
    void setRoot(const MySpritePtr& page);

    /// Puts `page` on the container over the top page, which is hidden then. Returns `page`.
    template <class Page>
    std::shared_ptr<Page> push(std::shared_ptr<Page> page, PushOptions options = {}) {
        pushPage(page, options);
        return page;
    }

    /// Leaves the top page and shows the one below. Nothing happens while the container is
    /// hidden (another tab shows) or when only the root is left.
    void back();
    /// `back`, if `page` is the top page; a page that is not on top never answers the back key.
    void back(const MySprite& page);
    /// True when `back(page)` would leave `page`: it is the top page above the root and the
    /// container shows. A page that does something of its own on leaving asks this first.
    bool answersBack(const MySprite& page) const;
    /// Leaves `page` wherever it stands, even while the container is hidden (a save that came
    /// back while another tab showed): the page below shows again when `page` was on top.
    void leave(const MySprite& page);
    /// Leaves `from` and every page above it except `keep` (the page that ended the flow, which
    /// stays on top): e.g. every page of a booking once its appointment is saved. The pages go
    /// without showing anything, since they lie beneath the page in view.
    void closeFlow(const MySprite& from, const MySprite* keep = nullptr);
    /// Leaves every page above the root except `keep`.
    void closeAbove(const MySprite* keep = nullptr);

    /// The top page as a `Page`, or nullptr when the top is of another kind.
    template <class Page>
    std::shared_ptr<Page> top() const {
        return std::dynamic_pointer_cast<Page>(topPage());
    }
    /// The highest page of kind `Page`, or nullptr.
    template <class Page>
    std::shared_ptr<Page> find() const {
        for (auto it = pages_.rbegin(); it != pages_.rend(); ++it)
            if (auto p = std::dynamic_pointer_cast<Page>(live(*it))) return p;
        return nullptr;
    }
    /// The page directly beneath `page`, or nullptr (the root, or a page not on the stack).
    MySpritePtr below(const MySprite& page) const;
    /// The page directly above the root: where the flow in view began.
    MySpritePtr flowStart() const;

    MySpritePtr topPage() const;
    MySpritePtr root() const;
    /// Live pages, the root included.
    std::size_t size() const;
    bool contains(const MySprite& page) const;

    /// The container, as the host a page reaches: `stack->host<ClientMain>()`.
    template <class Host>
    Host* host() const {
        return dynamic_cast<Host*>(container_);
    }
    /// True while the container shows (its tab is current).
    bool shown() const;

    /// Heard whenever a page becomes the top (pushed, or shown again by `back`): the customer
    /// shell shows or hides its tab bar for it.
    std::function<void(MySprite& top)> onTop;

private:
    explicit NavStack(MySprite& container) : container_(&container) {}
    void pushPage(const MySpritePtr& page, PushOptions options);
    void prune() const;
    static MySpritePtr live(const std::weak_ptr<MySprite>& p);

    MySprite* container_;
    mutable std::vector<std::weak_ptr<MySprite>> pages_;
};

} // namespace app
