/*
 * Reads and writes whole files, and resolves names that must stay below a given folder.
 * readPackagedFile chains confinedPath and readWholeFile, so a refused name and an unreadable file
 * both give nothing.
 */
#include "platform/Files.h"

#include <spdlog/spdlog.h>

#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace platform {

namespace fs = std::filesystem;

std::optional<fs::path> confinedPath(const fs::path& root, std::string_view relative) {
    if (relative.empty() || relative.find('\0') != std::string_view::npos) return std::nullopt;
    fs::path rel(relative);
    // Joining an absolute path with / would discard root altogether.
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
    // Checked before normalizing, so "a/../b" is refused although it would end up inside root; a
    // name like "a..b" passes, since whole components are compared.
    for (const auto& part : rel)
        if (part == "..") return std::nullopt;
    return root / rel.lexically_normal();
}

std::optional<Bytes> readWholeFile(const fs::path& file) {
    std::error_code ec;
    // Turns folders away, which an ifstream can open on Linux without an error.
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool writeFileAtomically(const fs::path& file, std::span<const std::uint8_t> bytes) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) {
        spdlog::debug("cannot create folder {}: {}", file.parent_path().string(), ec.message());
        return false;
    }
    // Unique per process and call, so two writers never share a temporary file.
    static std::atomic<unsigned> counter{0};
    fs::path temp = file;
    // For "a.json" this gives a name like "a.json.tmp.4242.0", in the same folder because rename
    // cannot cross file systems.
    temp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);

    // The rename carries this mode along, so the finished file is readable and writable by its
    // owner only.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        spdlog::debug("cannot write {}: {}", file.string(), std::strerror(errno));
        return false;
    }
    const std::uint8_t* p = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
    while (left > 0) {
        // A write may take fewer bytes than asked: if 4 of 10 are taken, p moves on 4 and left
        // becomes 6.
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Flushed before the rename, so the new name never points at a half-written file.
    ok = ok && ::fsync(fd) == 0;
    // close stands first in the condition so that the descriptor is released even after a failed
    // write.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) {
        // The caller reports the failure; the detail is for whoever reads the debug log.
        spdlog::debug("cannot write {}: {}", file.string(), std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk only with its folder.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    // Best effort: the new content is already in place, so a failure here does not change the
    // result.
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::optional<Bytes> readPackagedFile(const fs::path& assetRoot, std::string_view relative) {
    auto file = confinedPath(assetRoot, relative);
    if (!file) return std::nullopt;
    return readWholeFile(*file);
}

} // namespace platform
