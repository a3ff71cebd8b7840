/*
 * Stands in for a web view by keeping the addresses, the latest area and an open flag, without
 * showing anything.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/WebView.h"

namespace support {

/// Records what it was asked to show; for tests.
class RecordingWebView final : public platform::WebView {
public:
    void open(const std::string& url, platform::ScreenRect area) override {
        opened.push_back(url);
        // The parameter hides the member of the same name, hence this->.
        this->area = area;
        open_ = true;
    }
    void close() override {
        open_ = false;
        // Counts calls, so closing an already closed view adds one too.
        ++closes;
    }
    bool isOpen() const override { return open_; }

    std::vector<std::string> opened;
    platform::ScreenRect area;
    int closes = 0;

private:
    bool open_ = false;
};

} // namespace support
