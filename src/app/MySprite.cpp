/*
 * Carries a page from its arrival on the stage, which runs init and the entry transition, through
 * hiding and showing to clearFn, whose exit transition ends in the clearFnOver hook. Tween and
 * timer callbacks hold the page weakly and do nothing once it is gone, while requests and picture
 * loads hold it strongly until they answer. The ids of root listeners and page timers are kept in
 * lists: leaving drops the listeners, destruction drops both.
 */
#include "app/MySprite.h"

#include "app/AllPages.h"
#include "app/Services.h"
#include "app/data/Globe.h"
#include "app/manager/PicEvent.h"
#include "app/manager/PicLoader.h"
#include "app/manager/UrlEvent.h"
#include "app/manager/UrlManager.h"
#include "app/orvessa.h"
#include "display/Tween.h"

namespace app {

using display::Tweener;
using display::Ease::cubicOut;

MySprite::MySprite() {
    // A listener on the page itself dies with the page, so capturing `this` is safe.
    listen(display::EventType::addedToStage, [this](display::Event& e) {
        // An arrival event whose target is another object, such as a child, must not start the
        // page.
        if (e.target == this) onAdded();
    });
}

MySprite::~MySprite() {
    // The root can outlive the page, and its listeners may capture a bare page pointer, so they
    // have to go first.
    unlistenAllRoot();
    if (auto* loop = services().loop) {
        if (backClickTimer_ != 0) loop->cancel(backClickTimer_);
        for (auto id : timers_) loop->cancel(id);
    }
}

// The callback must erase its own id from timers_, but the id is known only once setTimeout
// returns; both therefore share a heap cell that is filled in afterwards.
display::TimerId MySprite::timeout(std::int64_t ms, std::function<void()> fn) {
    std::weak_ptr<MySprite> weak = self();
    auto id = std::make_shared<display::TimerId>(0);
    *id = services().loop->setTimeout(ms, [weak, id, fn = std::move(fn)] {
        // This strong reference lasts while fn runs, so fn may remove the page without destroying
        // it under its own feet.
        auto page = weak.lock();
        if (!page) return;
        std::erase(page->timers_, *id);
        fn();
    });
    timers_.push_back(*id);
    return *id;
}

// A repeating timer's id stays in timers_ until cancelTimer or the destructor takes it out.
display::TimerId MySprite::interval(std::int64_t ms, std::function<void()> fn) {
    std::weak_ptr<MySprite> weak = self();
    auto id = services().loop->setInterval(ms, [weak, fn = std::move(fn)] {
        if (auto page = weak.lock()) fn();
    });
    timers_.push_back(id);
    return id;
}

// Zeroes the caller's variable, so a second call with it does nothing.
void MySprite::cancelTimer(display::TimerId& id) {
    if (id == 0) return;
    services().loop->cancel(id);
    std::erase(timers_, id);
    id = 0;
}

void MySprite::onAdded() {
    // Putting the page on the stage again neither repeats init nor adds a second back-key
    // listener.
    if (started_) return;
    started_ = true;
    // Must run before inNum is read: a page may choose its entry inside init, as OpeningView does.
    init();
    if (inNum == 1) {
        x = 640;
        Tweener::to(this, Globe::TWEEN_TIME, {.x = 0}, cubicOut);
    } else {
        x = 0;
    }
    backListener_ = listenRoot(Globe::BACK_TOUCHED, [this](display::Event&) { onBackTouched(); });
}

// backClickAble is tested as well as visible because a page being hidden stays visible until its
// transition ends.
void MySprite::onBackTouched() {
    if (!backable || !backClickAble) return;
    if (clientBol) {
        auto shell = AllPages::myCView.lock();
        if (!shell || !shell->visible) return;
    }
    if (visible) backClick();
}

void MySprite::hidePage() {
    alpha = 0;
    visible = false;
}

void MySprite::clearFn() {
    if (left_) return;
    left_ = true;
    std::weak_ptr<MySprite> weak = self();
    auto over = [weak] {
        if (auto p = weak.lock()) p->clearFnOver();
    };
    // Values other than 0 and 2 slide out to the right.
    if (outNum == 0)
        Tweener::to(this, Globe::TWEEN_TIME, {.alpha = 0}, cubicOut, over);
    else if (outNum == 2)
        Tweener::to(this, Globe::TWEEN_TIME, {.x = -640}, cubicOut, over);
    else
        Tweener::to(this, Globe::TWEEN_TIME, {.x = 640}, cubicOut, over);
    // A leaving page never answers the back key again, nor any other root event.
    unlistenAllRoot();
    backListener_ = 0;
    // Runs while the exit transition is still under way, so the next page can come in beside this
    // one; clearFnOver waits for the transition's end.
    addNext();
}

void MySprite::changeVisible(bool show) {
    std::weak_ptr<MySprite> weak = self();
    auto* loop = services().loop;
    // Without this, hiding a page within 100 ms of showing it would let the old timer set
    // backClickAble again on the hidden page.
    if (backClickTimer_ != 0) loop->cancel(backClickTimer_);
    backClickTimer_ = 0;
    if (show) {
        visible = true;
        if (changeNum == 0) {
            // hidePage leaves alpha at 0, so a page sliding back in would otherwise stay
            // transparent.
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
        backClickAble = false;
        // visible turns false only when the transition is over, or the page would vanish at its
        // start.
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

void MySprite::urlLoad(const std::string& operation, UrlVars vars, Handler handler, bool loading) {
    // The page's own channel carries its requests; should one still be running (a root event
    // started another), the new request gets a channel of its own so neither answer is lost.
    if (!channel_ || channel_->busy()) channel_ = std::make_shared<UrlManager>();
    auto channel = channel_;
    auto page = self(); // the page lives until the answer has been delivered
    // Shared by pointer because end is copied into the listeners before all three ids exist.
    auto ids = std::make_shared<std::vector<display::ListenerId>>();
    auto end = [channel, ids] {
        for (auto id : *ids) channel->unlisten(id);
    };
    ids->push_back(channel->listen(UrlEvent::LOADED, [page, handler, end](display::Event& e) {
        // The listeners go before the handler runs, so if it starts another request on this
        // channel, that answer cannot reach this handler too.
        end();
        handler(static_cast<UrlEvent&>(e).result);
    }));
    for (const char* failure : {UrlEvent::IO_ERROR, UrlEvent::DELAY_ERROR})
        ids->push_back(channel->listen(failure, [page, end](display::Event&) { end(); }));
    channel->urlLoad(operation, std::move(vars), false, {}, loading);
}

void MySprite::picLoad(const std::string& path, PicHandler onLoaded, std::function<void()> onFail) {
    auto loader = std::make_shared<PicLoader>();
    auto page = self();
    auto handle = [page, onLoaded, onFail](display::Event& e) {
        auto& pe = static_cast<PicEvent&>(e);
        if (pe.type == PicEvent::LOADED) {
            if (onLoaded) onLoaded(pe.result);
        } else if (onFail) {
            onFail();
        }
    };
    // The loader raises once and is then done, so its listeners may stay with it.
    for (const char* t : {PicEvent::LOADED, PicEvent::IO_ERROR, PicEvent::DELAY_ERROR}) loader->listen(t, handle);
    loader->picLoad(path, true, false);
}

// Returns 0 and registers nothing when there is no root.
display::ListenerId MySprite::listenRoot(const std::string& type, display::Listener fn) {
    auto* root = orvessa::root();
    if (!root) return 0;
    auto id = root->listen(type, std::move(fn));
    rootListeners_.push_back(id);
    return id;
}

void MySprite::unlistenRoot(display::ListenerId id) {
    if (auto* root = orvessa::root()) root->unlisten(id);
    std::erase(rootListeners_, id);
}

void MySprite::unlistenAllRoot() {
    auto* root = orvessa::root();
    for (auto id : rootListeners_)
        if (root) root->unlisten(id);
    rootListeners_.clear();
}

} // namespace app
