#include "app/client/main/ClientMainView.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "app/ScrollArea.h"
#include "app/SelListView.h"
#include "app/Services.h"
#include "app/client/ClientMain.h"
#include "app/client/Cmain.h"
#include "app/data/Globe.h"
#include "app/manager/Records.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"
#include "display/Clip.h"
#include "display/Stage.h"
#include "display/TextField.h"
#include "display/Tween.h"
#include "platform/SystemLinks.h"

namespace app {

using display::Tweener;

void ClientMainView::resetSelection() {
    AppointmentState = 0;
    CollectState = 0;
    AnytimeBol = false;
    for (auto* s : {&curProId, &curProName, &curProTime, &curProPrice, &curProPic, &curSerId, &curSerName, &curSerTel,
                    &curSerTime, &collectSerId, &collectProId, &collectProName})
        s->clear();
}

ClientMainView::ClientMainView() { name = "ClientMainView"; }

ClientMainView::~ClientMainView() {
    if (auto* st = services().stage) {
        if (moveId_) st->unlisten(moveId_);
        if (releaseId_) st->unlisten(releaseId_);
    }
    if (pickerId_ && orvessa::mySelList) orvessa::mySelList->unlisten(pickerId_);
}

void ClientMainView::init() {
    inNum = 0;
    backable = false;
    myPage_ = addChild(artwork::make("ClientMainPage"));
    myPage_->name = "myPage";
    info_ = myPage_->child<display::Sprite>("info");
    picMc_ = myPage_->child<display::Sprite>("info.picMc");
    pointMc_ = myPage_->child<display::Sprite>("info.pointMc");
    cityTxt_ = myPage_->child<display::TextField>("info.cityTxt");
    for (const char* b : {"btn1", "btn2", "btn3", "btn4"})
        btns_.push_back(myPage_->child<display::DisplayObject>(std::string("info.") + b));
    cityBtn_ = myPage_->child<display::DisplayObject>("info.cityBtn");

    scroll_ = std::make_unique<ScrollArea>(myPage_->child<display::DisplayObject>("maskMc"), info_);
    scroll_->setMaskHeight(Globe::SCREEN_HEIGHT);
    // The content's bottom stays clear of the tab bar.
    scroll_->bottomExtra = Cmain::myBtns ? Cmain::myBtns->height() : 0;
    // A press on a banner picture drags the banner sideways instead.
    scroll_->dragFilter = [this](const display::Event& e) { return !isWithin(e.target, picMc_); };
    scroll_->layout();

    listen(display::EventType::press, [this](display::Event& e) { onPress(e); });
    listen(display::EventType::tap, [this](display::Event& e) { onTap(e); });
    listenRoot(Globe::COL_PRO_START, [this](display::Event&) {
        CollectState = 1;
        AppointmentState = 0;
        AnytimeBol = false;
        openEntry([](ClientMain& m) { return m.addProjectDet(collectProId, collectProName); });
    });
    listenRoot(Globe::COL_SER_START, [this](display::Event&) {
        CollectState = 1;
        AppointmentState = 1;
        AnytimeBol = false;
        openEntry([](ClientMain& m) { return m.addServiceDet(collectSerId, 60); });
    });

    urlLoad(api::picture_findByType, {{"type", "1"}}, &ClientMainView::openUrlCom);
}

void ClientMainView::setCityText(const std::string& city) {
    std::static_pointer_cast<display::TextField>(cityTxt_)->setText(city);
}

template <class Open>
void ClientMainView::openEntry(Open open) {
    auto* main = dynamic_cast<ClientMain*>(parent());
    if (main && open(*main)) changeVisible();
}

// ---- banner ----

void ClientMainView::openUrlCom(const Json& answer) {
    if (!rec::ok(answer)) return;
    urls_.clear();
    links_.clear();
    for (const auto& p : rec::list(answer, "pictures")) {
        urls_.push_back(rec::text(p, "url"));
        links_.push_back(rec::text(p, "picurl"));
    }
    loadPos_ = 0;
    showDots();
    loadNext();
}

void ClientMainView::showDots() {
    pointMc_->removeChildren();
    const int n = bannerCount();
    for (int i = 0; i < n; ++i) {
        auto dot = artwork::make("MainBannerPoint");
        dot->name = "point" + std::to_string(i);
        dot->x = 320 - 16 * (n - 1) + 32 * i;
        if (auto clip = std::dynamic_pointer_cast<display::Clip>(dot)) clip->gotoAndStop(i == 0 ? 2 : 1);
        pointMc_->addChild(dot);
    }
}

void ClientMainView::loadNext() {
    while (loadPos_ < urls_.size() && urls_[loadPos_].empty()) ++loadPos_;
    if (loadPos_ >= urls_.size()) return;
    picLoad(
        urls_[loadPos_], [this](const display::BitmapPtr& b) { picCom(b); }, [this] { picIO(); });
}

void ClientMainView::picCom(const display::BitmapPtr& picture) {
    failures_ = 0;
    if (picture && picture->width() > 0) {
        const double s = PAGE_WIDTH / picture->width();
        picture->scaleX = picture->scaleY = s;
        picture->x = loaded_ * PAGE_WIDTH;
        picture->name = "banner" + std::to_string(loaded_);
        picMc_->addChild(picture);
        ++loaded_;
    }
    ++loadPos_;
    loadNext();
}

void ClientMainView::picIO() {
    if (++failures_ >= PICTURE_TRIES) {
        spdlog::debug("banner picture {} failed {} times; given up", urls_[loadPos_], failures_);
        failures_ = 0;
        ++loadPos_;
        loadNext();
        return;
    }
    loadNext();
}

void ClientMainView::onPress(display::Event& e) {
    if (loaded_ > 0 && isWithin(e.target, picMc_)) beginBannerDrag();
}

void ClientMainView::beginBannerDrag() {
    auto* st = services().stage;
    if (!st || moveId_ != 0) return;
    Tweener::stop(picMc_.get());
    pressX_ = info_->mouseX();
    stripOffset_ = picMc_->x - pressX_;
    moveId_ =
        st->listen(display::EventType::move, [this](display::Event&) { picMc_->x = info_->mouseX() + stripOffset_; });
    releaseId_ = st->listen(display::EventType::release, [this](display::Event&) { endBannerDrag(); });
}

void ClientMainView::endBannerDrag() {
    if (auto* st = services().stage) {
        st->unlisten(moveId_);
        st->unlisten(releaseId_);
    }
    moveId_ = releaseId_ = 0;
    const double d = pressX_ - info_->mouseX();
    if (d > Globe::LEFT_NUM)
        bannerPos_ = std::min(bannerPos_ + 1, loaded_ - 1);
    else if (d < Globe::RIGHT_NUM)
        bannerPos_ = std::max(bannerPos_ - 1, 0);
    for (auto& dot : pointMc_->children())
        if (auto clip = std::dynamic_pointer_cast<display::Clip>(dot)) clip->gotoAndStop(1);
    Tweener::to(picMc_.get(), Globe::TWEEN_TIME, {.x = -bannerPos_ * PAGE_WIDTH}, display::Ease::cubicOut);
    if (bannerPos_ < pointMc_->numChildren())
        if (auto clip = std::dynamic_pointer_cast<display::Clip>(pointMc_->childAt(bannerPos_))) clip->gotoAndStop(2);
}

// ---- taps ----

void ClientMainView::onTap(display::Event& e) {
    if (isDrag()) return;
    auto* target = e.target;
    if (isWithin(target, picMc_)) {
        const auto pos = static_cast<size_t>(bannerPos_);
        if (pos < links_.size() && !links_[pos].empty() && services().links) services().links->open(links_[pos]);
    }
    if (isWithin(target, btns_[0])) {
        CollectState = 0;
        AppointmentState = 0;
        AnytimeBol = false;
        openEntry([](ClientMain& m) { return m.addProjectFirstList(); });
    } else if (isWithin(target, btns_[1])) {
        CollectState = 0;
        AppointmentState = 1;
        AnytimeBol = false;
        openEntry([](ClientMain& m) { return m.addServiceList("", 60); });
    } else if (isWithin(target, btns_[2])) {
        CollectState = 0;
        AppointmentState = 2;
        AnytimeBol = true;
        openEntry([](ClientMain& m) { return m.addAnytime(); });
    } else if (isWithin(target, btns_[3])) {
        openEntry([](ClientMain& m) { return m.addLessonList(); });
    } else if (isWithin(target, cityBtn_)) {
        openCityPicker();
    }
}

void ClientMainView::openCityPicker() {
    auto& picker = orvessa::mySelList;
    if (!picker) return;
    picker->showList(Globe::CITY_ARR, Globe::CITY_ID_ARR, 1);
    if (pickerId_ == 0)
        pickerId_ = picker->listen(display::EventType::tap, [this](display::Event& e) { onPickerTap(e); });
}

void ClientMainView::onPickerTap(display::Event& e) {
    if (isDrag()) return;
    auto& picker = orvessa::mySelList;
    if (auto row = picker->rowOf(e.target)) {
        const auto id = row->child<display::TextField>("idTxt")->text();
        const auto city = row->child<display::TextField>("txt")->text();
        Globe::CUR_CITY_ID = id;
        Globe::CUR_CITY = city;
        setCityText(city);
        closePicker();
    } else if (picker->isBack(e.target)) {
        closePicker();
    }
}

void ClientMainView::closePicker() {
    auto& picker = orvessa::mySelList;
    picker->changeVisible(false);
    if (pickerId_ != 0) picker->unlisten(pickerId_);
    pickerId_ = 0;
}

} // namespace app
