#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/kit/RequestHandle.h"
#include "app/manager/Api.h"
#include "display/Bitmap.h"
#include "display/EventDispatcher.h"
#include "display/EventLoop.h"
#include "display/Sprite.h"
#include "platform/Http.h"

namespace app {

class UrlManager;
class PicLoader;
class NavStack;

/// Why a request gave no answer: the transfer failed (or the answer was no JSON object), or
/// nothing came within the time limit.
struct UrlFailure {
    enum class Kind { failed, timedOut };
    Kind kind = Kind::failed;
    std::string reason;
};

/// How a page's request behaves.
struct UrlOptions {
    /// Counted by the loading cover.
    bool loading = true;
    /// The control that sent this write: `hits(target, control)` is false while it is pending,
    /// so a second tap does not send it again. A write's failure or time-out shows the network
    /// notice once, and the control works again as soon as the write ended.
    const display::DisplayObject* control = nullptr;
    /// Shows the network notice on a failure or time-out though no control sent it (a choice
    /// the server must price).
    bool tellFailure = false;
    /// Delivered even after the page left (a save that must finish); the page then lives until
    /// the answer or the time limit.
    bool afterLeaving = false;
    /// Sent as a POST of these bytes (application/octet-stream) instead of a GET: an upload.
    std::optional<platform::Bytes> body = std::nullopt;
};

/// How a control bound with `bindTap` takes taps.
struct TapOptions {
    /// Also the tap that ends a drag (controls that do not move with the content).
    bool afterDrag = false;
};

/// The base of every full-screen page, shell and tab container: the entry, hide/show and exit
/// transitions, the back-key rule, and everything a page owns for as long as it is live: its
/// subscriptions, requests, picture loads and timers.
///
/// Life: made → put on the stage (init, entry transition, back key heard) → hidden/shown … →
/// clearFn (exit transition, "pageLeft" raised, subscriptions dropped, pending answers dropped,
/// addNext) → clearFnOver (ordinary pages call removeSelf there) → destroyed once nothing holds
/// it. Nothing the page started keeps it alive, except a request sent with `afterLeaving`.
class MySprite : public display::Sprite {
public:
    using Json = nlohmann::json;
    using Handler = std::function<void(const Json&)>;
    using FailHandler = std::function<void(const UrlFailure&)>;
    using PicHandler = std::function<void(const display::BitmapPtr&)>;

    /// Raised on the page when it starts to leave (clearFn).
    static constexpr const char* LEFT = "pageLeft";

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
    /// Shows the customer shell's tab bar while this page is the top of its tab's stack.
    bool tabBar = true;
    /// False from the start of a hide until 100 ms after the next show began.
    bool backClickAble = true;

    // ---- hooks ----
    virtual void init() {}
    /// The back key: by default leaves the page for the one beneath it on its stack (a page on
    /// no stack ignores it, and so does a page under a panel of the top layer). Override only
    /// where the page goes elsewhere.
    virtual void backClick();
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
    /// The stack the page was pushed on (or is the root of), while it lives.
    std::shared_ptr<NavStack> stack() const { return stack_.lock(); }

    // ---- subscriptions ----
    /// Listens to `type` on `source` (a control of the page, the stage, the picker, the root)
    /// until the page leaves or is destroyed.
    ///
    ///     listenOn(*this, display::EventType::tap, [this](display::Event& e) { onTap(e); });
    void listenOn(display::EventDispatcher& source, std::string type, display::Listener fn);
    /// listenOn the root: a root event never reaches a page that has left.
    void listenRoot(std::string type, display::Listener fn);

    // ---- requests ----
    /// Sends a request on the page's behalf; `onDone` receives the decoded answer, `onFail` a
    /// failure or the time-out (or nothing: they then end silently). Answers arriving after the
    /// page left are dropped unless `options.afterLeaving`.
    RequestHandle urlLoad(const std::string& operation, UrlVars vars, Handler onDone, FailHandler onFail = {},
                          UrlOptions options = {});
    template <class Page>
    RequestHandle urlLoad(const std::string& operation, UrlVars vars, void (Page::*onDone)(const Json&),
                          FailHandler onFail = {}, UrlOptions options = {}) {
        auto* page = static_cast<Page*>(this);
        return urlLoad(
            operation, std::move(vars), [page, onDone](const Json& j) { (page->*onDone)(j); }, std::move(onFail),
            options);
    }
    /// Runs `fn` on a tap on `control` (or inside it) while the page is live. A tap that ends a
    /// drag is ignored, and so is a tap while a write sent from the control (`{.control = ...}`)
    /// is pending: the guard travels with the control.
    ///
    ///     bindTap(okBtn_, [this] { save(); });
    void bindTap(const display::DisplayObjectPtr& control, std::function<void()> fn, TapOptions options = {});
    /// True when `target` is `control` or lies inside it and no write sent from `control` is
    /// pending: the tap test of a control that sends a write.
    bool hits(const display::DisplayObject* target, const display::DisplayObjectPtr& control) const;
    /// True while a request sent with `options.control == control` is pending.
    bool writing(const display::DisplayObject* control) const;
    /// Requests of this page still waiting for their answer.
    int pendingRequests() const;

    /// Loads a picture (relative to the base address, or a packaged file with `packaged`),
    /// counted by the loading cover; dropped when the page leaves. `onFail` may be empty.
    RequestHandle picLoad(const std::string& path, PicHandler onLoaded, std::function<void()> onFail = {},
                          bool packaged = false, bool loading = true);

    // ---- timers ----
    /// A one-shot or repeating timer owned by the page: it never fires into a destroyed page,
    /// and the page's timers are cancelled when it goes.
    display::TimerId timeout(std::int64_t ms, std::function<void()> fn);
    display::TimerId interval(std::int64_t ms, std::function<void()> fn);
    void cancelTimer(display::TimerId& id);

    /// Shows a notice in the toast.
    static void toast(const std::string& text);
    /// What a write that failed or timed out tells the user.
    static constexpr const char* NET_FAIL_TEXT = "\r网络异常，请稍后重试！";
    /// A refusal: shows the server's `cause`, or `otherwise` where it gives none.
    static void toastCause(const Json& answer, const std::string& otherwise = {});

protected:
    /// A strong reference to this page (pages are always made with std::make_shared).
    std::shared_ptr<MySprite> self() { return std::static_pointer_cast<MySprite>(shared_from_this()); }

private:
    friend class NavStack;
    struct Pending;
    void onAdded();
    void onBackTouched();
    void dropPending(bool leaving);

    bool started_ = false;
    bool left_ = false;
    std::weak_ptr<NavStack> stack_;
    display::TimerId backClickTimer_ = 0;
    std::vector<display::Subscription> subscriptions_;
    std::vector<display::TimerId> timers_;
    std::vector<std::shared_ptr<Pending>> pending_;
};

using MySpritePtr = std::shared_ptr<MySprite>;

} // namespace app
