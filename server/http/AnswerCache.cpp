/*
 * Keeps answers in memory until a fixed time after they were put, spread by key hash over
 * separately locked shards. Lookups share a shard's lock and inserts take it alone.
 */
#include "http/AnswerCache.h"

#include <algorithm>

namespace orvessa::http {

// With the default 1024 entries each shard holds 64; a maximum below 16 still leaves one per
// shard.
AnswerCache::AnswerCache(std::chrono::milliseconds keep, std::size_t maxEntries, Now now)
    : keep_(keep), perShard_(std::max<std::size_t>(1, maxEntries / kShards)), now_(std::move(now)) {}

AnswerCache::Shard& AnswerCache::shardOf(const std::string& key) const {
    return shards_[std::hash<std::string>{}(key) % kShards];
}

std::optional<AnswerCache::Answer> AnswerCache::find(const std::string& key) const {
    if (!enabled()) return std::nullopt;
    auto& shard = shardOf(key);
    std::shared_lock lock(shard.lock);
    auto it = shard.entries.find(key);
    // An expired entry counts as a miss but stays in place, since the shared lock forbids erasing;
    // a later put overwrites or sweeps it.
    if (it == shard.entries.end() || now_() >= it->second.until) return std::nullopt;
    return it->second.answer;
}

void AnswerCache::put(const std::string& key, Answer answer) {
    if (!enabled()) return;
    auto now = now_();
    auto& shard = shardOf(key);
    std::lock_guard lock(shard.lock);
    auto& entries = shard.entries;
    if (entries.size() >= perShard_ && !entries.count(key)) {
        std::erase_if(entries, [&](const auto& e) { return now >= e.second.until; });
        // Still full of live answers (many distinct queries): start the shard over.
        if (entries.size() >= perShard_) entries.clear();
    }
    entries[key] = {std::move(answer), now + keep_};
}

std::size_t AnswerCache::size() const {
    std::size_t n = 0;
    for (auto& s : shards_) {
        std::shared_lock lock(s.lock);
        n += s.entries.size();
    }
    return n;
}

} // namespace orvessa::http
