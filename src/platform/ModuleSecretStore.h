#pragma once

#include "platform/SecretStore.h"

#include <memory>
#include <mutex>

namespace platform {

/// The desktop secret store as the program uses it: the libsecret store (LibsecretStore) lives
/// in the module "orvessa-secret", loaded on first use from any thread, so a run that never
/// remembers a password never loads libsecret or talks to D-Bus. When the module cannot be
/// loaded every operation fails, as they do when no Secret Service answers.
class ModuleSecretStore final : public SecretStore {
public:
    ModuleSecretStore();
    ~ModuleSecretStore() override;

    std::optional<std::string> get(const std::string& key) override;
    bool set(const std::string& key, const std::string& secret) override;
    bool remove(const std::string& key) override;

private:
    SecretStore* store();
    std::once_flag once_;
    std::unique_ptr<SecretStore> store_;
};

} // namespace platform
