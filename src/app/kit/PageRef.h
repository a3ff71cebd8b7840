#pragma once

#include <memory>

namespace app {

/// A container's field for a page it made (`myLogin`, `myService`): a weak reference that
/// forgets a page once it has left, so a stale field never shows a page again.
template <class T>
class PageRef {
public:
    PageRef() = default;
    PageRef(const std::shared_ptr<T>& p) : page_(p) {}
    PageRef& operator=(const std::shared_ptr<T>& p) {
        page_ = p;
        return *this;
    }
    /// The page while it is live, else nullptr.
    std::shared_ptr<T> lock() const {
        auto p = page_.lock();
        return p && !p->hasLeft() ? p : nullptr;
    }
    explicit operator bool() const { return lock() != nullptr; }
    /// Shows or hides the page if it is live; does nothing otherwise.
    void changeVisible(bool show = false) const {
        if (auto p = lock()) p->changeVisible(show);
    }

private:
    std::weak_ptr<T> page_;
};

} // namespace app
