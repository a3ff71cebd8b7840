#pragma once

#include "desktop/App.h"

namespace desktop {

struct WindowOptions {
    int width = 540; ///< window size in points; the stage gets the drawable pixels (HiDPI)
    int height = 960;
    std::string title = "Orvessa";
    bool firstFrameOnly = false; ///< close once the first frame is shown (timing runs)
};

/// Runs the app in an SDL2 window on the real clock until the window closes. Returns the exit
/// code (non-zero when no window could be made).
int runWindow(App& app, const WindowOptions& options);

} // namespace desktop
