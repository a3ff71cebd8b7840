#pragma once

#include <map>
#include <optional>
#include <string>

namespace platform {

/// Protected storage for secrets (the remembered password), keyed by account. A store that
/// cannot keep a secret says so by failing; it never falls back to writing it in the clear.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual std::optional<std::string> get(const std::string& key) = 0;
    /// True when the secret is stored.
    virtual bool set(const std::string& key, const std::string& secret) = 0;
    /// True when no secret is stored under the key afterwards.
    virtual bool remove(const std::string& key) = 0;
};

} // namespace platform
