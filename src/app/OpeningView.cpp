/*
 * Shows the opening pictures and then hands over to the customer shell. At the start it takes the
 * first-run mark, asks for the picture list and, independently of both, renews the share
 * thumbnail. The mark decides which pictures are laid side by side in the strip, and picturesDone
 * then starts either the swipe guide or the timed splash. Both end in clearFn, whose addNext
 * brings in the shell while this page slides out to the left.
 */
#include "app/OpeningView.h"

#include <spdlog/spdlog.h>
#include <pugixml.hpp>

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "app/AllPages.h"
#include "app/Services.h"
#include "app/data/Globe.h"
#include "app/manager/PicEvent.h"
#include "app/manager/PicLoader.h"
#include "app/orvessa.h"
#include "app/records/Records.h"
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

// Written without indentation or XML declaration, so the file keeps the form of OPEN_INITIAL, for
// example <open><mark>0</mark></open>.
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
        // Well-formed XML without open/mark counts as damaged too, so markOf below finds its
        // element.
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
    // Only the exact text 1 means a first run; an empty mark or other text does not.
    const bool first = std::string_view(mark.text().as_string()) == "1";
    // Written back before any picture shows, so an interrupted first run is not repeated.
    mark.text().set("0");
    // A failed write is only logged, and the answer for this run stands.
    if (!storage->writeFile(OPEN_FILE, serialise(doc))) spdlog::warn("cannot write {}", OPEN_FILE);
    return first;
}

void OpeningView::init() {
    // Read by the base class after init returns, so the page stands at x 0 at once instead of
    // sliding in.
    inNum = 0;
    addChild(artwork::make("OpeningPage"))->name = "myPage";
    strip_ = addChild(std::make_shared<display::Sprite>());
    strip_->name = "picStrip";

    // Taken before the request because openUrlCom chooses the pictures by it.
    firstRun_ = takeFirstRunMark();
    // A failed request still leads on: picturesDone(false) starts the splash wait, so the app does
    // not stay on this screen.
    urlLoad(api::picture_findByType, {{"type", "0"}}, &OpeningView::openUrlCom, [this](const UrlFailure&) {
        spdlog::debug("opening pictures unavailable; handing over");
        picturesDone(false);
    });
    makeShareThumbnail();
}

void OpeningView::openUrlCom(const Json& answer) {
    // A first run takes the pictures whose isStatic is 0, later runs those with 1.
    const std::string wanted = firstRun_ ? "0" : "1";
    std::vector<std::string> urls;
    for (const auto& p : rec::parseList<rec::Picture>(rec::list(answer, "pictures")))
        if (p.isStatic == wanted) urls.push_back(p.url);
    pictures_.start(
        std::move(urls), [this](std::size_t, const display::BitmapPtr& b) { place(b); },
        [this](bool complete) {
            // No picture at all for a first run: nothing to guide through, so it goes as a splash.
            picturesDone(complete && firstRun_ && pictures_.placed() > 0);
        },
        {.tries = PICTURE_TRIES, .endOnGiveUp = true});
}

void OpeningView::place(const display::BitmapPtr& picture) {
    // Each picture covers the screen, whatever its size and the screen's shape.
    const int slot = static_cast<int>(strip_->numChildren());
    // The lower bound of 1 keeps the height to cover positive even if SCREEN_HEIGHT is 0.
    auto holder = PictureStrip::cover(picture, PAGE_WIDTH, std::max<double>(Globe::SCREEN_HEIGHT, 1));
    holder->name = "pic" + std::to_string(slot);
    holder->x = slot * PAGE_WIDTH;
    strip_->addChild(holder);
}

void OpeningView::picturesDone(bool asFirstRun) {
    // The ending is chosen once; a later call, or one after the page has left, changes nothing.
    if (done_ || hasLeft()) return;
    done_ = true;
    // Leaves to the left, the way the strip moves when the guide goes forward.
    outNum = 2;
    if (asFirstRun) {
        swipe_.attach(
            *this, strip_, self(), [this](int step) { stepGuide(step); }, nullptr,
            [this] {
                // A press stops a running slide where it is; the strip does not follow the finger.
                display::Tweener::stop(strip_.get());
                return true;
            });
    } else {
        leaveAfterSplash();
    }
}

void OpeningView::leaveAfterSplash() {
    splashTimer_ = timeout(SPLASH_MS, [this] {
        // The timer has fired, so the cancelTimer in addNext, reached through clearFn, finds 0 and
        // does nothing.
        splashTimer_ = 0;
        if (!hasLeft()) clearFn();
    });
}

// Position count lies one past the last picture and means leave. With 3 pictures, positions 0, 1
// and 2 put the strip at x 0, -640 and -1280, and a further step forward gives 3 and calls
// clearFn. A step back from 0 is clamped to 0.
void OpeningView::stepGuide(int step) {
    const int count = pictures_.placed();
    guidePos_ = std::clamp(guidePos_ + step, 0, count);
    if (guidePos_ == count) {
        clearFn();
        return;
    }
    display::Tweener::to(strip_.get(), Globe::TWEEN_TIME, {.x = -guidePos_ * PAGE_WIDTH}, display::Ease::cubicOut);
}

void OpeningView::addNext() {
    // If the page leaves before the splash time is up, the pending timer goes with it.
    cancelTimer(splashTimer_);
    if (auto* host = AllPages::host()) host->addCView();
}

void OpeningView::clearFnOver() {
    if (strip_) strip_->removeFromParent();
    removeSelf();
}

void OpeningView::makeShareThumbnail() {
    auto loader = std::make_shared<PicLoader>();
    // Held weakly so that the thumbnail does not keep the page alive; if the page is gone, the
    // holder is drawn without being attached to it.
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
        // The callback captures nothing of the page, so it may run after the page has gone; it
        // looks up the storage only then.
        services().jpeg->encode(thumb, SHARE_QUALITY, [](const std::optional<platform::Bytes>& bytes) {
            if (!bytes) {
                spdlog::warn("share thumbnail could not be encoded");
                return;
            }
            if (!services().storage || !services().storage->writeFile(SHARE_FILE, *bytes))
                spdlog::warn("cannot write {}", SHARE_FILE);
        });
    };
    for (const char* t : {PicEvent::LOADED, PicEvent::IO_ERROR, PicEvent::DELAY_ERROR}) loader->addListener(t, handle);
    loader->picLoad(SHARE_SOURCE, false, true);
}

} // namespace app
