#include "app/OpeningView.h"

#include <spdlog/spdlog.h>
#include <pugixml.hpp>

#include <sstream>
#include <stdexcept>

#include "app/AllPages.h"
#include "app/Services.h"
#include "app/data/Globe.h"
#include "app/manager/PicEvent.h"
#include "app/manager/PicLoader.h"
#include "app/manager/Records.h"
#include "app/manager/UrlEvent.h"
#include "app/manager/UrlManager.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"
#include "display/Backend.h"
#include "display/Stage.h"
#include "display/Tween.h"
#include "platform/JpegEncoder.h"
#include "platform/Storage.h"

namespace app {

namespace {

// The `mark` element under the root `open`, or an empty node when the document lacks it.
pugi::xml_node markOf(pugi::xml_document& doc) { return doc.child("open").child("mark"); }

std::string serialise(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

} // namespace

OpeningView::OpeningView() { name = "OpeningView"; }

void OpeningView::install() {
    AllPages::makeFirstPage = [] { return std::static_pointer_cast<MySprite>(std::make_shared<OpeningView>()); };
}

bool OpeningView::takeFirstRunMark() {
    auto* storage = services().storage;
    pugi::xml_document doc;
    bool readable = false;
    if (auto bytes = storage->readFile(OPEN_FILE)) {
        readable =
            doc.load_buffer(bytes->data(), bytes->size(), pugi::parse_default, pugi::encoding_utf8) && markOf(doc);
        if (!readable) spdlog::warn("{} is damaged; starting it afresh", OPEN_FILE);
    }
    if (!readable) {
        // Missing or damaged: the initial content, written first so the file exists whatever
        // happens next.
        doc.reset();
        doc.load_string(OPEN_INITIAL);
        if (!storage->writeFile(OPEN_FILE, std::string_view(OPEN_INITIAL))) spdlog::warn("cannot write {}", OPEN_FILE);
    }
    auto mark = markOf(doc);
    const bool first = std::string_view(mark.text().as_string()) == "1";
    // Written back before any picture shows, so an interrupted first run is not repeated.
    mark.text().set("0");
    if (!storage->writeFile(OPEN_FILE, serialise(doc))) spdlog::warn("cannot write {}", OPEN_FILE);
    return first;
}

void OpeningView::init() {
    inNum = 0;
    addChild(artwork::make("OpeningPage"))->name = "myPage";
    strip_ = addChild(std::make_shared<display::Sprite>());
    strip_->name = "picStrip";

    firstRun_ = takeFirstRunMark();

    listChannel_ = std::make_shared<UrlManager>();
    // Weak: the channel lives in the page, so a strong hold here would keep both for ever when
    // an answer never comes.
    std::weak_ptr<MySprite> weak = self();
    listChannel_->listen(UrlEvent::LOADED, [weak](display::Event& e) {
        if (auto p = weak.lock())
            std::static_pointer_cast<OpeningView>(p)->openUrlCom(static_cast<UrlEvent&>(e).result);
    });
    for (const char* failure : {UrlEvent::IO_ERROR, UrlEvent::DELAY_ERROR}) {
        listChannel_->listen(failure, [weak](display::Event&) {
            spdlog::debug("opening pictures unavailable; handing over");
            if (auto p = weak.lock()) std::static_pointer_cast<OpeningView>(p)->picturesDone(false);
        });
    }
    listChannel_->urlLoad(api::picture_findByType, {{"type", "0"}});

    makeShareThumbnail();
}

void OpeningView::openUrlCom(const Json& answer) {
    listChannel_.reset();
    const std::string wanted = firstRun_ ? "0" : "1";
    for (const auto& p : rec::list(answer, "pictures"))
        if (rec::text(p, "isStatic") == wanted) urls_.push_back(rec::text(p, "url"));
    loadPos_ = 0;
    loadNext();
}

void OpeningView::loadNext() {
    if (done_) return;
    while (loadPos_ < urls_.size() && urls_[loadPos_].empty()) ++loadPos_;
    if (loadPos_ >= urls_.size()) {
        // No picture at all for a first run: nothing to guide through, so it goes as a splash.
        picturesDone(firstRun_ && loaded_ > 0);
        return;
    }
    picLoad(
        urls_[loadPos_], [this](const display::BitmapPtr& b) { picCom(b); }, [this] { picIO(); });
}

void OpeningView::picCom(const display::BitmapPtr& picture) {
    if (done_) return;
    failures_ = 0;
    if (picture && picture->width() > 0) {
        // Each picture stands one page wide, whatever size the server sent.
        const double s = PAGE_WIDTH / picture->width();
        picture->scaleX = picture->scaleY = s;
        picture->x = loaded_ * PAGE_WIDTH;
        strip_->addChild(picture);
        ++loaded_;
    }
    ++loadPos_;
    loadNext();
}

void OpeningView::picIO() {
    if (done_) return;
    if (++failures_ >= PICTURE_TRIES) {
        spdlog::debug("opening picture {} failed {} times; handing over", urls_[loadPos_], failures_);
        picturesDone(false);
        return;
    }
    picLoad(
        urls_[loadPos_], [this](const display::BitmapPtr& b) { picCom(b); }, [this] { picIO(); });
}

void OpeningView::picturesDone(bool asFirstRun) {
    if (done_ || hasLeft()) return;
    done_ = true;
    listChannel_.reset();
    outNum = 2;
    if (asFirstRun) {
        pressId_ = strip_->listen(display::EventType::press, [this](display::Event&) { onGuidePress(); });
    } else {
        leaveAfterSplash();
    }
}

void OpeningView::leaveAfterSplash() {
    std::weak_ptr<MySprite> weak = self();
    splashTimer_ = services().loop->setTimeout(SPLASH_MS, [weak] {
        auto p = weak.lock();
        if (!p || p->hasLeft()) return;
        auto page = std::static_pointer_cast<OpeningView>(p);
        page->splashTimer_ = 0;
        page->clearFn();
    });
}

void OpeningView::onGuidePress() {
    // A press stops a running slide where it is; the strip does not follow the finger.
    display::Tweener::stop(strip_.get());
    pressX_ = mouseX();
    if (releaseId_ != 0 || !services().stage) return;
    releaseId_ = services().stage->listen(display::EventType::release, [this](display::Event&) { onGuideRelease(); });
}

void OpeningView::onGuideRelease() {
    if (releaseId_ != 0 && services().stage) services().stage->unlisten(releaseId_);
    releaseId_ = 0;
    const double d = pressX_ - mouseX();
    if (d > Globe::LEFT_NUM)
        guidePos_ = std::min(guidePos_ + 1, loaded_);
    else if (d < Globe::RIGHT_NUM)
        guidePos_ = std::max(guidePos_ - 1, 0);
    if (guidePos_ == loaded_) {
        clearFn();
        return;
    }
    display::Tweener::to(strip_.get(), Globe::TWEEN_TIME, {.x = -guidePos_ * PAGE_WIDTH}, display::Ease::cubicOut);
}

void OpeningView::addNext() {
    if (pressId_ != 0) strip_->unlisten(pressId_);
    pressId_ = 0;
    if (releaseId_ != 0 && services().stage) services().stage->unlisten(releaseId_);
    releaseId_ = 0;
    if (splashTimer_ != 0) services().loop->cancel(splashTimer_);
    splashTimer_ = 0;
    // The page host is the parent of the page container.
    auto* host = parent() ? dynamic_cast<AllPages*>(parent()->parent()) : nullptr;
    if (!host && orvessa::root()) host = orvessa::root()->myAll.get();
    if (host) host->addCView();
}

void OpeningView::clearFnOver() {
    if (strip_) strip_->removeFromParent();
    removeSelf();
}

void OpeningView::makeShareThumbnail() {
    auto loader = std::make_shared<PicLoader>();
    std::weak_ptr<MySprite> weak = self();
    auto handle = [weak](display::Event& e) {
        auto& pe = static_cast<PicEvent&>(e);
        if (pe.type != PicEvent::LOADED || !pe.result) {
            // The thumbnail of an earlier start stays in place.
            spdlog::warn("share picture {} cannot be read; thumbnail not renewed", SHARE_SOURCE);
            return;
        }
        auto holder = std::make_shared<display::Sprite>();
        holder->name = "shareHolder";
        holder->y = -200;
        holder->addChild(pe.result);
        if (auto page = weak.lock()) page->addChild(holder);
        display::PicturePtr thumb;
        try {
            // The image at its own size from its top-left corner, on opaque white.
            thumb = display::drawIntoPicture(*holder, SHARE_SIZE, SHARE_SIZE, {}, 0xFFFFFFFF);
        } catch (const std::exception& ex) {
            spdlog::warn("share thumbnail not drawn: {}", ex.what());
            return;
        }
        services().jpeg->encode(thumb, SHARE_QUALITY, [](const std::optional<platform::Bytes>& bytes) {
            if (!bytes) {
                spdlog::warn("share thumbnail could not be encoded");
                return;
            }
            if (!services().storage || !services().storage->writeFile(SHARE_FILE, *bytes))
                spdlog::warn("cannot write {}", SHARE_FILE);
        });
    };
    for (const char* t : {PicEvent::LOADED, PicEvent::IO_ERROR, PicEvent::DELAY_ERROR}) loader->listen(t, handle);
    loader->picLoad(SHARE_SOURCE, false, true);
}

} // namespace app
