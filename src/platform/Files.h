#pragma once

#include "platform/Http.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

/// `root` / `relative` when `relative` is a plain relative path that stays inside `root`:
/// not empty, not absolute, no ".." component, no NUL byte. Anything else is refused, so a
/// name that came from outside cannot reach files elsewhere.
std::optional<std::filesystem::path> confinedPath(const std::filesystem::path& root, std::string_view relative);

/// The whole file, or nothing when it cannot be read.
std::optional<Bytes> readWholeFile(const std::filesystem::path& file);

/// Writes the file through a temporary file beside it and a rename, so readers (and a crash)
/// see either the old content or the new one, never a torn file. Creates missing parents.
bool writeFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

/// A file packaged with the application, `relative` to the asset root ("com/pics/share.jpg").
std::optional<Bytes> readPackagedFile(const std::filesystem::path& assetRoot, std::string_view relative);

} // namespace platform
