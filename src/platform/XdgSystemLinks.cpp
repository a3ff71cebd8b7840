/*
 * Hands links and files to the desktop's xdg-open: an argument is checked first, and one that
 * passes goes to the launcher as its own element beside the program name.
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

bool XdgSystemLinks::openFile(const std::filesystem::path& file) {
    std::error_code ec;
    // Absolute, so the argument can never read as an option of xdg-open.
    const auto path = std::filesystem::absolute(file, ec);
    // A failed path resolution, a missing file and a directory all end here, without throwing.
    if (ec || !std::filesystem::is_regular_file(path, ec)) {
        spdlog::warn("no file to open");
        return false;
    }
    spdlog::debug("handing a file to xdg-open");
    return launchDetached({"xdg-open", path.string()});
}

} // namespace platform
