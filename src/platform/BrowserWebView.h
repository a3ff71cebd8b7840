#pragma once

#include "platform/SystemLinks.h"
#include "platform/WebView.h"

#include <string>

namespace platform {

/// The desktop has no embedded browser: the page opens in the system browser while the
/// app's frame stays up; closing the frame forgets it (the browser window is the user's).
class BrowserWebView final : public WebView {
public:
    explicit BrowserWebView(SystemLinks& links) : links_(links) {}
    void open(const std::string& url, ScreenRect area) override;
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }

private:
    SystemLinks& links_;
    bool open_ = false;
};

} // namespace platform
