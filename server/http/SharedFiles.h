#pragma once
// Files served as they are (pictures), read once while any answer is sending them: every
// connection that sends the same file holds the same bytes, and the bytes go when the last
// answer is out. A file changed on disk (size or time) is read again.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace orvessa::http {

class SharedFiles {
public:
    // The file's bytes, or null when it cannot be read.
    std::shared_ptr<const std::string> read(const std::string& path);

private:
    struct Entry {
        std::weak_ptr<const std::string> bytes;
        long long size = 0, modified = 0;
        // Held by the one reading the file.
        std::shared_ptr<std::mutex> loading;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> files_;
};

} // namespace orvessa::http
