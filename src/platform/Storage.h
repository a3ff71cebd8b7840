#pragma once

#include "platform/Http.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

/// The application's storage folder. Every name is relative to it and confined to it
/// ("data/open.xml", "shareFloder/share.jpg"); absolute names and ".." are refused.
class Storage {
public:
    /// `$XDG_DATA_HOME/orvessa`, or `~/.local/share/orvessa` when that is unset or not absolute.
    static std::filesystem::path defaultRoot();

    explicit Storage(std::filesystem::path root = defaultRoot());

    const std::filesystem::path& root() const { return root_; }
    /// The full native path of a name inside the folder, or nothing when the name is refused.
    std::optional<std::filesystem::path> resolve(std::string_view relative) const;
    bool exists(std::string_view relative) const;
    std::optional<Bytes> readFile(std::string_view relative) const;
    /// Atomic replace; creates the folders on the way.
    bool writeFile(std::string_view relative, std::span<const std::uint8_t> bytes) const;
    bool writeFile(std::string_view relative, std::string_view text) const;
    /// True when the file is gone afterwards (also when it was never there).
    bool removeFile(std::string_view relative) const;

private:
    std::filesystem::path root_;
};

} // namespace platform
