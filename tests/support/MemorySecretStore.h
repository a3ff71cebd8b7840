#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/SecretStore.h"

namespace support {

/// Keeps secrets in memory for the run; for tests. `available = false` stands for a session
/// without a secret service: nothing is kept and nothing is found. It notes the threads that
/// called it (the protected storage must never be asked on the UI thread).
class MemorySecretStore final : public platform::SecretStore {
public:
    std::optional<std::string> get(const std::string& key) override {
        std::lock_guard lock(mutex_);
        note();
        auto it = secrets_.find(key);
        return !available || it == secrets_.end() ? std::nullopt : std::optional(it->second);
    }
    bool set(const std::string& key, const std::string& secret) override {
        std::lock_guard lock(mutex_);
        note();
        if (!available) return false;
        secrets_[key] = secret;
        return true;
    }
    bool remove(const std::string& key) override {
        std::lock_guard lock(mutex_);
        note();
        if (!available) return false;
        secrets_.erase(key);
        return true;
    }
    /// The threads that called it since the last look (a test calling it itself is noted too).
    std::vector<std::thread::id> takeCallers() {
        std::lock_guard lock(mutex_);
        return std::exchange(callers_, {});
    }

    bool available = true;

private:
    void note() { callers_.push_back(std::this_thread::get_id()); }

    std::mutex mutex_;
    std::map<std::string, std::string> secrets_;
    std::vector<std::thread::id> callers_;
};

} // namespace support
