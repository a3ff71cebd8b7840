/*
 * Runs the life of a page and owns what it started. Being added to the stage leads to init, the
 * entry transition and the root's back-key listener; a back key then passes the page's own checks
 * and goes to its stack, which ends the page through clearFn. Requests and picture loads share one
 * list of pending entries, which their listeners leave before the caller's handler runs, so a
 * write's control is free again by then. Callbacks of loads, timers and tweens hold the page
 * weakly and do nothing once it is destroyed. Pages must be owned by a shared_ptr, since self() is
 * needed throughout.
 */
#include "app/kit/MySprite.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "app/AllPages.h"
#include "app/AttView.h"
#include "app/Services.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/ScrollArea.h"
#include "app/manager/PicEvent.h"
#include "app/manager/PicLoader.h"
#include "app/manager/Records.h"
#include "app/manager/UrlEvent.h"
#include "app/manager/UrlManager.h"
#include "app/orvessa.h"
#include "display/Tween.h"

namespace app {

using display::Tweener;
using display::Ease::cubicOut;

// One request or one picture load; the creating method sets either url or picture and leaves the
// other null. control is only compared by address, never dereferenced.
struct MySprite::Pending {
    std::shared_ptr<UrlManager> url;
    std::shared_ptr<PicLoader> picture;
    const display::DisplayObject* control = nullptr;
    bool afterLeaving = false;

    bool running() const { return (url && url->busy()) || (picture && picture->pending()); }
    void cancel() const {
        if (url) url->cancel();
        if (picture) picture->close();
    }
};

// init waits for the stage instead of running here: a virtual call from a constructor does not
// reach the derived page's override, and self() works only once a shared_ptr owns the page.
MySprite::MySprite() {
    // A listener on the page itself lives exactly as long as the page.
    addListener(display::EventType::addedToStage, [this](display::Event& e) {
        // An event whose target is another object, such as a child, must not start the page.
        if (e.target == this) onAdded();
    });
}

MySprite::~MySprite() {
    // Dropped before the requests are cancelled, so that nothing raised by cancelling comes back
    // through a listener into a page being destroyed.
    subscriptions_.clear();
    // With false, even entries marked afterLeaving are cancelled.
    dropPending(false);
    if (auto* loop = services().loop) {
        if (backClickTimer_ != 0) loop->cancel(backClickTimer_);
        for (auto id : timers_) loop->cancel(id);
    }
}

void MySprite::toast(const std::string& text) {
    if (orvessa::myAtt) orvessa::myAtt->showAtt(text);
}

void MySprite::toastCause(const Json& answer, const std::string& otherwise) {
    const auto cause = rec::text(answer, "cause");
    if (!cause.empty())
        toast("\r" + cause);
    else if (!otherwise.empty())
        toast(otherwise);
}

void MySprite::listenOn(display::EventDispatcher& source, std::string type, display::Listener fn) {
    subscriptions_.push_back(source.listen(std::move(type), std::move(fn)));
}

void MySprite::listenRoot(std::string type, display::Listener fn) {
    // With no root present nothing is registered, and no error is raised.
    if (auto* root = orvessa::root()) listenOn(*root, std::move(type), std::move(fn));
}

void MySprite::dropPending(bool leaving) {
    // Taken out first: cancelling may run code that starts or ends other requests.
    std::vector<std::shared_ptr<Pending>> dropped;
    std::erase_if(pending_, [&](const std::shared_ptr<Pending>& p) {
        // A page that leaves spares only what was marked afterLeaving and is still running; its
        // entry must stay listed, because the receiver in urlLoad finds it through a weak pointer.
        if (leaving && p->afterLeaving && p->running()) return false;
        dropped.push_back(p);
        return true;
    });
    for (auto& p : dropped) p->cancel();
}

RequestHandle MySprite::urlLoad(const std::string& operation, UrlVars vars, Handler onDone, FailHandler onFail,
                                UrlOptions options) {
    auto entry = std::make_shared<Pending>();
    entry->url = std::make_shared<UrlManager>();
    entry->control = options.control;
    entry->afterLeaving = options.afterLeaving;
    // Entries that ended without their listeners running, for instance through the handle, are
    // swept here. The new entry is added after the sweep because it has not started and could be
    // taken for an ended one.
    std::erase_if(pending_, [](const std::shared_ptr<Pending>& p) { return !p->running(); });
    pending_.push_back(entry);

    std::weak_ptr<MySprite> weak = self();
    std::weak_ptr<Pending> weakEntry = entry;
    // The page that hears this answer (leaving cancelled it unless it asked to hear it after).
    auto receiver = [weak, weakEntry]() -> std::shared_ptr<MySprite> {
        auto page = weak.lock();
        auto e = weakEntry.lock();
        if (!page || !e) return nullptr;
        // Removing the entry first means that pendingRequests and writing no longer count this
        // request when the handler runs, so the handler may send again from the same control.
        std::erase(page->pending_, e);
        return page;
    };
    auto& m = *entry->url;
    m.addListener(UrlEvent::LOADED, [receiver, onDone](display::Event& e) {
        if (auto page = receiver(); page && onDone) onDone(static_cast<UrlEvent&>(e).result);
    });
    // Sending from a control is enough to get the notice; tellFailure is for requests that name
    // none.
    const bool tell = options.control || options.tellFailure;
    for (const char* type : {UrlEvent::IO_ERROR, UrlEvent::DELAY_ERROR}) {
        m.addListener(type, [receiver, onFail, operation, tell](display::Event& e) {
            auto& ue = static_cast<UrlEvent&>(e);
            spdlog::debug("{} gave no answer: {}", operation, ue.reason);
            auto page = receiver();
            // This also holds back the notice: a request whose page or entry is gone fails with
            // nothing but the debug line.
            if (!page) return;
            if (tell) toast(NET_FAIL_TEXT);
            if (onFail)
                onFail({ue.type == UrlEvent::DELAY_ERROR ? UrlFailure::Kind::timedOut : UrlFailure::Kind::failed,
                        ue.reason});
        });
    }
    // Only a request that must outlive the page holds it, and only through the transfer itself.
    std::shared_ptr<void> holder;
    if (options.afterLeaving) holder = self();
    // The presence of a body decides, not its size: an empty one is still sent as a POST.
    const bool post = options.body.has_value();
    m.urlLoad(operation, std::move(vars), post, post ? std::move(*options.body) : platform::Bytes{}, options.loading,
              std::move(holder));

    // The handle does not own the request. Once the entry is gone, cancelling through it does
    // nothing and it reports not pending.
    std::weak_ptr<UrlManager> weakUrl = entry->url;
    return RequestHandle(
        [weakUrl] {
            if (auto u = weakUrl.lock()) u->cancel();
        },
        [weakUrl] {
            auto u = weakUrl.lock();
            return u && u->busy();
        });
}

void MySprite::bindTap(const display::DisplayObjectPtr& control, std::function<void()> fn, TapOptions options) {
    // The keyboard reaches every bound control (Tab, then Enter taps it).
    control->tabEnabled = true;
    // The raw this is usable because the subscription belongs to the page and ends with it. The
    // drag and write guards are read at each tap, so a request sent after binding blocks the
    // control too.
    listenOn(*control, display::EventType::tap,
             [this, c = control.get(), fn = std::move(fn), options](display::Event&) {
                 if ((!options.afterDrag && isDrag()) || writing(c)) return;
                 fn();
             });
}

bool MySprite::writing(const display::DisplayObject* control) const {
    // Entries sent without a control store null as well, so without this test a null argument
    // would match them.
    if (!control) return false;
    return std::any_of(pending_.begin(), pending_.end(),
                       [&](const std::shared_ptr<Pending>& p) { return p->control == control && p->running(); });
}

bool MySprite::hits(const display::DisplayObject* target, const display::DisplayObjectPtr& control) const {
    return isWithin(target, control) && !writing(control.get());
}

// Picture loads count too, since running() covers both kinds of entry.
int MySprite::pendingRequests() const {
    return static_cast<int>(std::count_if(pending_.begin(), pending_.end(),
                                          [](const std::shared_ptr<Pending>& p) { return p->running(); }));
}

RequestHandle MySprite::picLoad(const std::string& path, PicHandler onLoaded, std::function<void()> onFail,
                                bool packaged, bool loading) {
    auto entry = std::make_shared<Pending>();
    entry->picture = std::make_shared<PicLoader>();
    std::erase_if(pending_, [](const std::shared_ptr<Pending>& p) { return !p->running(); });
    pending_.push_back(entry);
    std::weak_ptr<MySprite> weak = self();
    std::weak_ptr<Pending> weakEntry = entry;
    // One handler serves all three outcomes. The local strong pointers keep the page and the
    // loader alive until the callback returns, though the entry has already left the list.
    auto handle = [weak, weakEntry, onLoaded, onFail](display::Event& e) {
        auto page = weak.lock();
        auto pending = weakEntry.lock();
        if (!page || !pending) return;
        std::erase(page->pending_, pending);
        auto& pe = static_cast<PicEvent&>(e);
        if (pe.type == PicEvent::LOADED) {
            if (onLoaded) onLoaded(pe.result);
        } else if (onFail) {
            onFail();
        }
    };
    // The loader raises once and is then done, so its listeners stay with it.
    for (const char* t : {PicEvent::LOADED, PicEvent::IO_ERROR, PicEvent::DELAY_ERROR})
        entry->picture->addListener(t, handle);
    entry->picture->picLoad(path, loading, packaged);

    std::weak_ptr<PicLoader> weakPic = entry->picture;
    return RequestHandle(
        [weakPic] {
            if (auto p = weakPic.lock()) p->close();
        },
        [weakPic] {
            auto p = weakPic.lock();
            return p && p->pending();
        });
}

display::TimerId MySprite::timeout(std::int64_t ms, std::function<void()> fn) {
    std::weak_ptr<MySprite> weak = self();
    // The id exists only after setTimeout returns, but the callback needs it to take itself off
    // timers_. Both share this cell, which is filled before the timer can fire from the loop.
    auto id = std::make_shared<display::TimerId>(0);
    *id = services().loop->setTimeout(ms, [weak, id, fn = std::move(fn)] {
        auto page = weak.lock();
        if (!page) return;
        std::erase(page->timers_, *id);
        fn();
    });
    timers_.push_back(*id);
    return *id;
}

display::TimerId MySprite::interval(std::int64_t ms, std::function<void()> fn) {
    std::weak_ptr<MySprite> weak = self();
    auto id = services().loop->setInterval(ms, [weak, fn = std::move(fn)] {
        // The lock also keeps the page alive while fn runs. The id stays in timers_ until
        // cancelTimer or the destructor removes it.
        if (auto page = weak.lock()) fn();
    });
    timers_.push_back(id);
    return id;
}

// Zero means no timer. The caller's variable is reset, so a second call with it does nothing.
void MySprite::cancelTimer(display::TimerId& id) {
    if (id == 0) return;
    services().loop->cancel(id);
    std::erase(timers_, id);
    id = 0;
}

void MySprite::onAdded() {
    // A page taken off the stage and put back does not run init or its entry again.
    if (started_) return;
    started_ = true;
    init();
    // Read after init, so init can still choose the transition.
    if (inNum == 1) {
        x = 640;
        Tweener::to(this, Globe::TWEEN_TIME, {.x = 0}, cubicOut);
    } else {
        x = 0;
    }
    listenRoot(Globe::BACK_TOUCHED, [this](display::Event&) { onBackTouched(); });
}

void MySprite::onBackTouched() {
    if (!backable || !backClickAble) return;
    // A page of the customer shell stays silent when the shell is gone as well as when it is
    // hidden.
    if (clientBol) {
        auto shell = AllPages::myCView.lock();
        if (!shell || !shell->visible) return;
    }
    if (visible) backClick();
}

void MySprite::hidePage() {
    // A later fade-in starts from this 0; a later slide-in sets alpha back to 1 itself.
    alpha = 0;
    visible = false;
}

void MySprite::clearFn() {
    if (left_) return;
    // Set before anything else, so a second call returns at once and NavStack already treats the
    // page as gone while the listeners below run.
    left_ = true;
    std::weak_ptr<MySprite> weak = self();
    auto over = [weak] {
        if (auto p = weak.lock()) p->clearFnOver();
    };
    if (outNum == 0)
        Tweener::to(this, Globe::TWEEN_TIME, {.alpha = 0}, cubicOut, over);
    else if (outNum == 2)
        Tweener::to(this, Globe::TWEEN_TIME, {.x = -640}, cubicOut, over);
    else
        Tweener::to(this, Globe::TWEEN_TIME, {.x = 640}, cubicOut, over);
    // A leaving page never answers the back key again, nor any other event it listened to,
    // and hears none of its pending answers.
    subscriptions_.clear();
    dropPending(true);
    // Raised after the page's own subscriptions are cleared, so it reaches those who listen to the
    // page from outside. addNext follows while the exit transition is still to run; clearFnOver
    // comes at its end.
    display::Event leftEvent(LEFT);
    notify(leftEvent);
    addNext();
}

void MySprite::changeVisible(bool show) {
    std::weak_ptr<MySprite> weak = self();
    auto* loop = services().loop;
    // Without this, a show at 0 ms followed by a hide at 50 ms would have the back key enabled
    // again at 100 ms on a page that is hiding.
    if (backClickTimer_ != 0) loop->cancel(backClickTimer_);
    backClickTimer_ = 0;
    if (show) {
        visible = true;
        if (changeNum == 0) {
            // The slide moves only x, from the -640 where a hide left it to 0, so the alpha
            // cleared by hidePage must be restored here.
            alpha = 1;
            Tweener::to(this, Globe::TWEEN_TIME, {.x = 0}, cubicOut, [weak] {
                if (auto p = weak.lock()) p->showPage();
            });
        } else {
            Tweener::to(this, Globe::TWEEN_TIME, {.alpha = 1}, cubicOut, [weak] {
                if (auto p = weak.lock()) p->showPage();
            });
        }
        backClickTimer_ = loop->setTimeout(100, [weak] {
            if (auto p = weak.lock()) {
                p->backClickTimer_ = 0;
                p->backClickAble = true;
            }
        });
    } else {
        // Cleared at once, because visible stays true until the transition ends and would still
        // let the back key through.
        backClickAble = false;
        auto hidden = [weak] {
            if (auto p = weak.lock()) p->hidePage();
        };
        if (changeNum == 0)
            Tweener::to(this, Globe::TWEEN_TIME, {.x = -640}, cubicOut, hidden);
        else
            Tweener::to(this, Globe::TWEEN_TIME, {.alpha = 0}, cubicOut, hidden);
    }
}

void MySprite::removeSelf() { removeFromParent(); }

void MySprite::backClick() {
    // A panel over every page (the payment choice, the share sheet) takes the back key alone.
    if (orvessa::topInUse()) return;
    if (auto s = stack()) s->back(*this);
}

} // namespace app
