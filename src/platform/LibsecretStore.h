#pragma once

#include "platform/SecretStore.h"

#include <atomic>

namespace platform {

/// Secrets in the desktop's Secret Service (gnome-keyring, KWallet) through libsecret, under
/// the schema "org.orvessa.Login" with the key as the attribute "account". When no service
/// answers, every operation fails; the first failure is logged once at info level.
class LibsecretStore final : public SecretStore {
public:
    LibsecretStore() = default;

    std::optional<std::string> get(const std::string& key) override;
    bool set(const std::string& key, const std::string& secret) override;
    bool remove(const std::string& key) override;

private:
    void unavailable(const char* what, const char* why);
    std::atomic<bool> reported_{false};
};

} // namespace platform
