#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/manager/Api.h"
#include "display/Bitmap.h"
#include "display/EventDispatcher.h"
#include "display/EventLoop.h"
#include "display/Sprite.h"

namespace app {

class UrlManager;

/// The base of every full-screen page, shell and tab container: the entry, hide/show and exit
/// transitions, the back-key rule, root listeners that end with the page, and the page's request
/// and picture channel.
///
/// Life: made → put on the stage (init, entry transition, back key heard) → hidden/shown … →
/// clearFn (exit transition, addNext) → clearFnOver (ordinary pages call removeSelf there).
/// Requests and picture loads keep the page alive until their result has been delivered.
class MySprite : public display::Sprite {
public:
    using Json = nlohmann::json;
    using Handler = std::function<void(const Json&)>;
    using PicHandler = std::function<void(const display::BitmapPtr&)>;

    MySprite();
    ~MySprite() override;

    /// 1 = slide in from the right; anything else = stand at x 0 at once.
    unsigned inNum = 1;
    /// clearFn: 0 = fade out, 1 = slide out right, 2 = slide out left.
    unsigned outNum = 1;
    /// changeVisible: 0 = slide, 1 = fade.
    unsigned changeNum = 0;
    /// Belongs to the customer shell: ignores the back key while the shell is hidden.
    bool clientBol = true;
    bool backable = true;
    /// False from the start of a hide until 100 ms after the next show began.
    bool backClickAble = true;

    // ---- hooks ----
    virtual void init() {}
    virtual void backClick() {}
    virtual void addNext() {}
    virtual void clearFnOver() {}
    virtual void showPage() {}
    /// Default: alpha 0 and invisible. Containers call it to hide a page at once.
    virtual void hidePage();

    // ---- operations ----
    /// Leaves the page: exit transition, back key no longer heard, addNext at once.
    void clearFn();
    /// Hides (false) or shows (true) the page, keeping it alive.
    void changeVisible(bool show = false);
    /// True once clearFn has been called: the page is leaving or gone.
    bool hasLeft() const { return left_; }
    /// Takes the page off its container; the page is destroyed once nothing else holds it.
    void removeSelf();

    /// Starts a request on the page's channel; `handler` receives the decoded answer. Failures
    /// and time-outs end silently. The handler is bound to this request: a later request naming
    /// another handler does not redirect this answer.
    void urlLoad(const std::string& operation, UrlVars vars, Handler handler, bool loading = true);
    template <class Page>
    void urlLoad(const std::string& operation, UrlVars vars, void (Page::*handler)(const Json&), bool loading = true) {
        auto* page = static_cast<Page*>(this);
        urlLoad(
            operation, std::move(vars), [page, handler](const Json& j) { (page->*handler)(j); }, loading);
    }
    /// Starts a picture load of `path` (relative to the base address), counted by the loading
    /// cover. `onFail` may be empty (a failure then does nothing).
    void picLoad(const std::string& path, PicHandler onLoaded, std::function<void()> onFail = {});

    /// A one-shot or repeating timer owned by the page: it never fires into a destroyed page,
    /// and the page's timers are cancelled when it goes.
    display::TimerId timeout(std::int64_t ms, std::function<void()> fn);
    display::TimerId interval(std::int64_t ms, std::function<void()> fn);
    void cancelTimer(display::TimerId& id);

    /// Listens to a root event for as long as the page is live: removed when the page leaves or
    /// is destroyed, so no root event ever reaches a page that is gone.
    display::ListenerId listenRoot(const std::string& type, display::Listener fn);
    void unlistenRoot(display::ListenerId id);
    void unlistenAllRoot();

    /// A typed child of the page's artwork, looked up once when the page binds it.
    template <class T>
    std::shared_ptr<T> part(std::string_view path) const {
        return child<T>(path);
    }

protected:
    /// A strong reference to this page (pages are always made with std::make_shared).
    std::shared_ptr<MySprite> self() { return std::static_pointer_cast<MySprite>(shared_from_this()); }

private:
    void onAdded();
    void onBackTouched();

    bool started_ = false;
    bool left_ = false;
    display::ListenerId backListener_ = 0;
    display::TimerId backClickTimer_ = 0;
    std::vector<display::ListenerId> rootListeners_;
    std::vector<display::TimerId> timers_;
    std::shared_ptr<UrlManager> channel_;
};

using MySpritePtr = std::shared_ptr<MySprite>;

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
