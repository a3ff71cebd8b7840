#include "app/manager/PicLoader.h"

#include <spdlog/spdlog.h>

#include "app/AllPages.h"
#include "app/Services.h"
#include "app/data/Globe.h"
#include "app/manager/PicEvent.h"
#include "platform/Files.h"
#include "platform/PictureDecoder.h"

namespace app {

// As with UrlManager: a pending load holds its loader, so there is nothing to cancel here.
PicLoader::~PicLoader() = default;

void PicLoader::picLoad(const std::string& path, bool loading, bool asIs) {
    if (pending_) return; // made for one picture
    pending_ = true;
    if (loading) AllPages::showUrlLoading();
    auto self = shared_from_this();
    timeout_ = services().loop->setTimeout(TIME_LIMIT_MS, [self] {
        self->timeout_ = 0;
        if (self->request_ != 0) services().http->cancel(self->request_);
        self->request_ = 0;
        self->finish(PicEvent::DELAY_ERROR, nullptr);
    });
    if (asIs) {
        auto bytes = platform::readPackagedFile(services().assetRoot, path);
        if (!bytes) {
            spdlog::debug("packaged picture {} cannot be read", path);
            // Still a later turn: results never arrive inside the call that started them.
            services().loop->post([self] { self->finish(PicEvent::IO_ERROR, nullptr); });
            return;
        }
        decodeBytes(std::move(*bytes));
        return;
    }
    request_ = services().http->get(
        Globe::baseAddress() + path, {},
        [self](platform::HttpResult r) {
            self->request_ = 0;
            if (!self->pending_) return;
            if (!r.ok()) {
                spdlog::debug("picture failed: {} ({})", platform::toString(r.outcome), r.error);
                self->finish(PicEvent::IO_ERROR, nullptr);
                return;
            }
            self->decodeBytes(std::move(r.body));
        },
        platform::kPictureBodyCap);
}

void PicLoader::decodeBytes(platform::Bytes bytes) {
    auto self = shared_from_this();
    services().pictures->decode(std::move(bytes), [self](std::optional<display::PicturePtr> pic) {
        if (!self->pending_) return; // timed out while decoding
        if (!pic) {
            self->finish(PicEvent::IO_ERROR, nullptr);
            return;
        }
        self->finish(PicEvent::LOADED, std::move(*pic));
    });
}

void PicLoader::close() {
    if (!pending_) return;
    // At shutdown the client and the loop may be gone already, with their transfers and timers.
    if (request_ != 0 && services().http) services().http->cancel(request_);
    request_ = 0;
    if (timeout_ != 0 && services().loop) services().loop->cancel(timeout_);
    timeout_ = 0;
    pending_ = false;
    AllPages::hideUrlLoading();
}

void PicLoader::finish(const char* type, display::PicturePtr picture) {
    if (!pending_) return;
    pending_ = false;
    if (timeout_ != 0 && services().loop) services().loop->cancel(timeout_);
    timeout_ = 0;
    PicEvent e(type, picture ? std::make_shared<display::Bitmap>(std::move(picture)) : nullptr);
    notify(e);
    AllPages::hideUrlLoading();
}

} // namespace app
