#include "platform/DesktopNotifier.h"

#include "platform/Process.h"

#include <spdlog/spdlog.h>

namespace platform {

bool DesktopNotifier::notify(const std::string& title, const std::string& body) {
    spdlog::debug("handing a notice to notify-send");
    // "--" ends the options: a title that starts with "-" stays a title.
    return launchDetached({"notify-send", "--app-name=Orvessa", "--icon=orvessa", "--", title, body});
}

} // namespace platform
