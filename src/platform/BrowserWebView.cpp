#include "platform/BrowserWebView.h"

#include <spdlog/spdlog.h>

namespace platform {

void BrowserWebView::open(const std::string& url, ScreenRect area) {
    spdlog::debug("web page over {}x{} at ({}, {}) opens in the system browser", area.width, area.height, area.x,
                  area.y);
    // Only web pages; the links back end refuses other schemes.
    bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    open_ = web && links_.open(url);
}

} // namespace platform
