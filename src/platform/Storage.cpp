/*
 * Maps relative names to files under one root folder and reads, writes, tests or removes them
 * there. File operations go through resolve first, so a refused name ends the call before the disk
 * is touched. Failed writes meet in reportFailure, where an atomic flag lets only the first one
 * reach the handler.
 */
#include "platform/Storage.h"

#include "platform/Files.h"

#include <spdlog/spdlog.h>

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>

namespace platform {

namespace fs = std::filesystem;

fs::path Storage::defaultRoot() {
    // Relative values are invalid for XDG variables and are ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "orvessa";
    // An unset or empty HOME falls back to the password database, and then to the current
    // directory.
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    return fs::path(home ? home : ".") / ".local" / "share" / "orvessa";
}

Storage::Storage(fs::path root) : root_(std::move(root)) {}

std::optional<fs::path> Storage::resolve(std::string_view relative) const {
    auto path = confinedPath(root_, relative);
    if (!path) spdlog::warn("refused storage name outside the storage folder: {}", relative);
    return path;
}

bool Storage::exists(std::string_view relative) const {
    std::error_code ec;
    auto path = resolve(relative);
    // The error_code overload reports a failed lookup as false instead of throwing.
    return path && fs::exists(*path, ec);
}

std::optional<Bytes> Storage::readFile(std::string_view relative) const {
    auto path = resolve(relative);
    return path ? readWholeFile(*path) : std::nullopt;
}

bool Storage::writeFile(std::string_view relative, std::span<const std::uint8_t> bytes) const {
    auto path = resolve(relative);
    if (!path) return false; // a refused name is the caller's fault, not the folder's
    if (writeFileAtomically(*path, bytes)) return true;
    reportFailure(relative);
    return false;
}

void Storage::onWriteFailure(FailureHandler handler) {
    std::lock_guard lock(handlerMutex_);
    handler_ = std::move(handler);
}

// The exchange makes one caller the first even when several threads fail at once. The flag is not
// cleared here, so a handler installed after that first failure is not told of later ones.
void Storage::reportFailure(std::string_view relative) const {
    if (failed_.exchange(true)) {
        spdlog::debug("storage folder still not writable: {} not saved", relative);
        return;
    }
    spdlog::error("storage folder {} is not writable or full: {} not saved", root_.string(), relative);
    FailureHandler handler;
    {
        // The handler is copied under the lock and called outside it, so it may itself write or
        // replace the handler without deadlock.
        std::lock_guard lock(handlerMutex_);
        handler = handler_;
    }
    if (handler) handler(relative);
}

bool Storage::writeFile(std::string_view relative, std::string_view text) const {
    return writeFile(relative, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool Storage::removeFile(std::string_view relative) const {
    auto path = resolve(relative);
    if (!path) return false;
    std::error_code ec;
    fs::remove(*path, ec);
    return !ec;
}

} // namespace platform
