#include "app/orvessa.h"

#include <cmath>

#include "app/AllPages.h"
#include "app/AttTwoBtnView.h"
#include "app/AttView.h"
#include "app/Services.h"
#include "app/client/ClientMain.h"
#include "app/client/Cmain.h"
#include "app/client/main/ClientMainView.h"
#include "app/data/Globe.h"
#include "app/kit/SelListView.h"
#include "app/location/BaiduMapGetLocation.h"
#include "app/manager/Reminders.h"
#include "artwork/Artwork.h"
#include "display/EventLoop.h"
#include "platform/Device.h"
#include "platform/Storage.h"

namespace app {

bool isDrag() { return Globe::MOVE_NUM > Globe::MOUSE_NUM; }

orvessa::orvessa() {
    root_ = this;
    // The storage layer says once that the folder took no write; the user hears it once too,
    // in a later turn on the UI thread (a write may come from any thread, and before the toast
    // layer exists).
    if (auto* storage = services().storage; storage && services().loop) {
        storage->onWriteFailure([loop = services().loop](std::string_view) {
            loop->postFromWorker([] {
                if (myAtt) myAtt->showAtt(STORAGE_FAILED_TEXT);
            });
        });
    }
    addListener(display::EventType::addedToStage, [this](display::Event& e) {
        if (e.target == this) onAdded();
    });
}

orvessa::~orvessa() {
    if (auto* st = services().stage) st->onBackKey = nullptr;
    if (auto* storage = services().storage) storage->onWriteFailure(nullptr);
    if (root_ == this) root_ = nullptr;
    myTop.reset();
    mySelList.reset();
    myAtt.reset();
    myTwoBtnAtt.reset();
    myLoading.reset();
}

void orvessa::onAdded() {
    if (started_) return;
    started_ = true;
    auto* st = stage();
    const std::string os = services().device ? services().device->osName() : std::string();
    Globe::IOS = !os.empty() && os.front() == 'i';
    const double s = st->stageWidth() / 640.0;
    scaleX = scaleY = s;
    Globe::SCALE_NUM = s;

    // The back key never closes the application; every page decides for itself.
    // An open picker takes the back key for itself: it closes, and no page goes back under it.
    st->onBackKey = [] {
        if (mySelList && mySelList->isOpen())
            mySelList->close();
        else
            pushBackEvent(Globe::BACK_TOUCHED);
    };
    press_ = st->listen(display::EventType::press, [this, st](display::Event&) {
        Globe::MOVE_NUM = 0;
        if (move_.active()) return;
        move_ = st->listen(display::EventType::move, [](display::Event&) { ++Globe::MOVE_NUM; });
        release_ = st->listen(display::EventType::release, [this](display::Event&) {
            move_.reset();
            release_.reset();
        });
    });
    // Wait one tick so the stage has its final size before the layers are measured.
    std::weak_ptr<display::DisplayObject> weak = weak_from_this();
    services().loop->setTimeout(1, [weak] {
        if (auto r = std::static_pointer_cast<orvessa>(weak.lock())) r->buildLayers();
    });
}

void orvessa::buildLayers() {
    auto* st = stage();
    if (!st) return;
    Globe::SCREEN_HEIGHT = static_cast<unsigned>(std::floor(st->stageHeight() / Globe::SCALE_NUM));
    myAll = addChild(std::make_shared<AllPages>());
    mySelList = addChild(std::make_shared<SelListView>());
    mySelList->visible = false;
    myTop = addChild(std::make_shared<display::Sprite>());
    myTop->name = "myTop";
    myAtt = addChild(std::make_shared<AttView>());
    myAtt->visible = false;
    myTwoBtnAtt = addChild(std::make_shared<AttTwoBtnView>());
    myTwoBtnAtt->visible = false;
    myLoading = addChild(artwork::make("LoadingPage"));
    myLoading->name = "myLoading";
    myLoading->visible = false;
    // Reminders need somewhere to show: without a notifier there are none.
    if (services().notifier) addChild(std::make_shared<Reminders>());
}

void orvessa::pushBackEvent(const std::string& name) {
    display::Event e(name);
    pushEvent(e);
}

void orvessa::pushEvent(display::Event& event) {
    if (root_) root_->notify(event);
}

void orvessa::resetAll() {
    Globe::resetRunState();
    BaiduMapGetLocation::resetRunState();
    AllPages::reset();
    Cmain::reset();
    ClientMainView::resetSelection();
}

void orvessa::changeY(std::optional<double> y) {
    if (root_) root_->y = y.value_or(0);
}

} // namespace app
