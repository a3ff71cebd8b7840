#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/SecretStore.h"

namespace support {

/// Keeps secrets in memory for the run; for tests.
class MemorySecretStore final : public platform::SecretStore {
public:
    std::optional<std::string> get(const std::string& key) override {
        auto it = secrets_.find(key);
        return it == secrets_.end() ? std::nullopt : std::optional(it->second);
    }
    bool set(const std::string& key, const std::string& secret) override {
        secrets_[key] = secret;
        return true;
    }
    bool remove(const std::string& key) override {
        secrets_.erase(key);
        return true;
    }

private:
    std::map<std::string, std::string> secrets_;
};

} // namespace support
