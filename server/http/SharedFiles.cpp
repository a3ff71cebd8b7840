#include "http/SharedFiles.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace orvessa::http {

namespace {
// Entries whose bytes went are dropped when the table grows past this.
constexpr std::size_t kPruneAt = 1024;
} // namespace

std::shared_ptr<const std::string> SharedFiles::read(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    long long size = st.st_size;
    long long modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    std::shared_ptr<std::mutex> loading;
    auto kept = [&]() -> std::shared_ptr<const std::string> {
        auto it = files_.find(path);
        if (it == files_.end() || it->second.size != size || it->second.modified != modified) return nullptr;
        return it->second.bytes.lock();
    };
    {
        std::lock_guard lock(mutex_);
        if (auto bytes = kept()) return bytes;
        if (files_.size() >= kPruneAt)
            for (auto it = files_.begin(); it != files_.end();)
                it = it->second.bytes.expired() && it->second.loading.use_count() == 1 ? files_.erase(it)
                                                                                       : std::next(it);
        auto& entry = files_[path];
        if (!entry.loading) entry.loading = std::make_shared<std::mutex>();
        loading = entry.loading;
    }
    // One reader of a file at a time: the others that asked meanwhile get its copy, so a burst of
    // requests for one picture reads it once (other files are read meanwhile).
    std::lock_guard reading(*loading);
    {
        std::lock_guard lock(mutex_);
        if (auto bytes = kept()) return bytes;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::string read(static_cast<std::size_t>(size), '\0');
    in.read(read.data(), static_cast<std::streamsize>(size));
    // A file cut short meanwhile is sent as it was found.
    read.resize(static_cast<std::size_t>(in.gcount()));
    auto bytes = std::make_shared<const std::string>(std::move(read));
    std::lock_guard lock(mutex_);
    auto& entry = files_[path];
    entry.bytes = bytes;
    entry.size = size;
    entry.modified = modified;
    return bytes;
}

} // namespace orvessa::http
