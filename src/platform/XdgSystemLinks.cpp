/*
 * Passes an address to xdg-open as a single argument, once isSystemLink accepts it; true means
 * launchDetached reported success.
 */
#include "platform/XdgSystemLinks.h"

#include "platform/Process.h"

#include <spdlog/spdlog.h>

namespace platform {

bool XdgSystemLinks::open(const std::string& address) {
    if (!isSystemLink(address)) {
        spdlog::warn("refused to hand an address of another kind to the system");
        return false;
    }
    spdlog::debug("handing a link to xdg-open");
    return launchDetached({"xdg-open", address});
}

} // namespace platform
