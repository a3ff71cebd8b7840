#pragma once

#include "platform/SystemLinks.h"

#include <string>
#include <vector>

namespace platform {

/// A rectangle in screen pixels.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/// An embedded web page over a rectangle of the screen (the online payment pages).
class WebView {
public:
    virtual ~WebView() = default;
    /// Shows `url` over `area`, replacing any page already shown.
    virtual void open(const std::string& url, ScreenRect area) = 0;
    /// Disposes of the page.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
};

} // namespace platform
