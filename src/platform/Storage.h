#pragma once

#include "platform/Http.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

/// The application's storage folder. Every name is relative to it and confined to it
/// ("data/open.xml", "shareFloder/share.jpg"); absolute names and ".." are refused.
class Storage {
public:
    /// Told of the first write that fails for want of a writable folder or of space; later
    /// failures are only logged, so a full disk does not nag at every save.
    using FailureHandler = std::function<void(std::string_view relative)>;

    /// `$XDG_DATA_HOME/orvessa`, or `~/.local/share/orvessa` when that is unset or not absolute.
    static std::filesystem::path defaultRoot();

    explicit Storage(std::filesystem::path root = defaultRoot());

    const std::filesystem::path& root() const { return root_; }
    /// The full native path of a name inside the folder, or nothing when the name is refused.
    std::optional<std::filesystem::path> resolve(std::string_view relative) const;
    bool exists(std::string_view relative) const;
    std::optional<Bytes> readFile(std::string_view relative) const;
    /// Atomic replace through a flushed temporary file beside the target and a rename, so a crash
    /// or a failure mid-way leaves the old file whole; creates the folders on the way. A failure
    /// leaves no temporary file behind.
    bool writeFile(std::string_view relative, std::span<const std::uint8_t> bytes) const;
    bool writeFile(std::string_view relative, std::string_view text) const;
    /// True when the file is gone afterwards (also when it was never there).
    bool removeFile(std::string_view relative) const;

    /// Who hears of the first failed write (the application tells the user once). May be
    /// called from any thread that writes.
    void onWriteFailure(FailureHandler handler);
    /// Whether a write has failed since the folder was opened.
    bool writeFailed() const { return failed_.load(); }

private:
    void reportFailure(std::string_view relative) const;

    std::filesystem::path root_;
    mutable std::atomic<bool> failed_{false};
    mutable std::mutex handlerMutex_;
    FailureHandler handler_;
};

} // namespace platform
