#pragma once
// Answers of the catalogue operations kept for a short while, so the catalogue every app start
// reads costs no database work. The server never writes the catalogue (it comes with the
// database), so a kept answer can only be older than an operator's edit made straight in the
// database, and by no more than the time it is kept.

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace orvessa::http {

class AnswerCache {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    struct Answer {
        std::string body, contentType, outcome;
    };

    // keep 0 turns the cache off; at most maxEntries answers are held.
    explicit AnswerCache(std::chrono::milliseconds keep, std::size_t maxEntries = 1024, Now now = Clock::now);

    bool enabled() const { return keep_.count() > 0; }
    std::optional<Answer> find(const std::string& key) const;
    void put(const std::string& key, Answer answer);
    std::size_t size() const;

private:
    struct Entry {
        Answer answer;
        Clock::time_point until;
    };
    // Shards, so request threads on different keys do not queue on one lock; readers of one
    // key (the usual case: every app start reads the same pages) share theirs.
    struct Shard {
        mutable std::shared_mutex lock;
        std::unordered_map<std::string, Entry> entries;
    };
    static constexpr std::size_t kShards = 16;

    Shard& shardOf(const std::string& key) const;

    std::chrono::milliseconds keep_;
    std::size_t perShard_;
    Now now_;
    mutable std::array<Shard, kShards> shards_;
};

} // namespace orvessa::http
