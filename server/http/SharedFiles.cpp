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
    {
        std::lock_guard lock(mutex_);
        auto it = files_.find(path);
        if (it != files_.end() && it->second.size == size && it->second.modified == modified)
            if (auto kept = it->second.bytes.lock()) return kept;
    }
    // Read outside the lock: answers of other files need not wait for this one.
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    auto bytes = std::make_shared<const std::string>(std::istreambuf_iterator<char>(in),
                                                     std::istreambuf_iterator<char>());
    std::lock_guard lock(mutex_);
    if (files_.size() >= kPruneAt)
        for (auto it = files_.begin(); it != files_.end();)
            it = it->second.bytes.expired() ? files_.erase(it) : std::next(it);
    // Another reader of the same file may have come first; either copy is the file.
    files_[path] = {bytes, size, modified};
    return bytes;
}

} // namespace orvessa::http
