/*
 * Replaces the customer's head photo in steps: pick gets a file, doneFn cuts and encodes it, and
 * upload sends the JPEG. The choice is hidden while this runs and comes back if reading, encoding
 * or sending fails; an answer from the server, accepted or refused, closes the overlay. Picking,
 * cutting and encoding can finish after the overlay has gone, so their callbacks first test a weak
 * pointer and closed_.
 */
#include "app/client/account/PhotoHeadPic.h"

#include "app/Services.h"
#include "app/client/account/HeadHolder.h"
#include "app/data/Globe.h"
#include "app/kit/Session.h"
#include "app/manager/Records.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"
#include "platform/HeadPhoto.h"
#include "platform/JpegEncoder.h"
#include "platform/MediaPicker.h"
#include "platform/WorkerThread.h"

namespace app {

PhotoHeadPic::PhotoHeadPic() {
    name = "PhotoHeadPic";
    // An overlay, not a page: it stands at once and hears the back key itself.
    inNum = 0;
    outNum = 0;
    backable = false;
    clientBol = false;
}

std::shared_ptr<PhotoHeadPic> PhotoHeadPic::open() {
    auto overlay = std::make_shared<PhotoHeadPic>();
    // The parent holds the overlay from here on, so a caller may drop the returned pointer.
    if (orvessa::myTop) orvessa::myTop->addChild(overlay);
    return overlay;
}

void PhotoHeadPic::init() {
    page_ = addChild(artwork::make("HeadSelPage"));
    page_->name = "myPage";
    page_->child<display::Sprite>("selMc")->y = Globe::SCREEN_HEIGHT;
    page_->child<display::DisplayObject>("backMc")->setHeight(Globe::SCREEN_HEIGHT);
    bindTap(page_->child<display::DisplayObject>("backMc"), [this] {
        // While a photo is being processed the page is hidden and this tap does nothing; the back
        // key closes at either time.
        if (page_->visible) close();
    });
    bindTap(page_->child<display::DisplayObject>("selMc.photoBtn"), [this] { pick(false); });
    bindTap(page_->child<display::DisplayObject>("selMc.camBtn"), [this] { pick(true); });
    listenRoot(Globe::BACK_TOUCHED, [this](display::Event&) { close(); });
}

void PhotoHeadPic::pick(bool camera) {
    auto* media = services().media;
    // One picker at a time: picking_ is cleared when its callback arrives, with a file or without.
    if (picking_ || !media) return;
    // Where no camera is reachable the camera takes a photo from the library instead.
    const bool capture = camera && media->cameraSupported();
    // A camera tap with no camera gets here with capture false, so it too needs the library.
    if (!capture && !media->librarySupported()) return;
    picking_ = true;
    // The callbacks hold the overlay weakly, so a picker left open does not keep it alive; they
    // use this only after the lock succeeds.
    std::weak_ptr<MySprite> weak = self();
    auto chosen = [this, weak](std::optional<platform::Bytes> file) {
        if (!weak.lock() || closed_) return;
        picking_ = false;
        // Cancelled: the choice stays.
        if (!file) return;
        doneFn(std::move(*file));
    };
    if (capture)
        media->captureStill(chosen);
    else
        media->browseLibrary(chosen);
}

void PhotoHeadPic::doneFn(platform::Bytes file) {
    page_->visible = false;
    std::weak_ptr<MySprite> weak = self();
    auto encoded = [this, weak](display::PicturePtr head, std::optional<platform::Bytes> jpeg) {
        if (!weak.lock() || closed_) return;
        if (!jpeg) return showChoice();
        upload(std::move(head), std::move(*jpeg));
    };
    auto made = [this, weak, encoded](std::optional<display::PicturePtr> head) {
        if (!weak.lock() || closed_) return;
        if (!head || !services().jpeg) {
            toast(UNREADABLE_TEXT);
            return showChoice();
        }
        // The same picture goes along with its JPEG, so an accepted upload can show it without
        // decoding again.
        auto picture = *head;
        services().jpeg->encode(picture, JPEG_QUALITY, [encoded, picture](std::optional<platform::Bytes> jpeg) {
            encoded(picture, std::move(jpeg));
        });
    };
    // Decoding and cutting a photo of several megapixels takes long: off the UI thread.
    auto work = [file = std::move(file)]() -> std::optional<display::PicturePtr> {
        // The job captures only the file, not the overlay, so it touches no view state on the
        // worker thread.
        return platform::headPhoto(file, head::SIDE);
    };
    // Without a worker the same two steps run in place, one after the other.
    if (auto* worker = services().background)
        worker->run<std::optional<display::PicturePtr>>(std::move(work), std::move(made));
    else
        made(work());
}

void PhotoHeadPic::upload(display::PicturePtr head, platform::Bytes jpeg) {
    UrlOptions options;
    options.tellFailure = true;
    options.body = std::move(jpeg);
    urlLoad(
        api::customer_uploadImg(Session::customerId()), {},
        [this, head](const Json& answer) {
            // Only a head the server took replaces the one every page shows.
            if (rec::ok(answer)) {
                // Set before HEAD_REFRESH is sent, because ClientInfoView redraws from this
                // picture when it hears the event.
                Globe::HEAD_BMD = head;
                const auto photo = rec::text(answer, "photo");
                // An answer without a photo value keeps the record's old one.
                if (!photo.empty() && Globe::USER_OBJ.is_object()) Globe::USER_OBJ["photo"] = photo;
                orvessa::pushBackEvent(Globe::HEAD_REFRESH);
            } else {
                toastCause(answer, REFUSED_TEXT);
            }
            close();
        },
        [this](const UrlFailure&) { showChoice(); }, options);
}

void PhotoHeadPic::showChoice() {
    if (!closed_) page_->visible = true;
}

void PhotoHeadPic::close() {
    // The back key, the backdrop and an answer can each lead here; the flag lets only the first
    // call take the overlay down, and makes late callbacks stop.
    if (closed_) return;
    closed_ = true;
    clearFn();
    removeSelf();
}

} // namespace app
