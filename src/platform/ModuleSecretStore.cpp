/*
 * Forwards each operation to a store made by a module, and answers with nothing or false when
 * there is none. All three go through store(), which makes the single loading attempt.
 */
#include "platform/ModuleSecretStore.h"

#include "platform/Backends.h"
#include "platform/Module.h"

#include <spdlog/spdlog.h>

namespace platform {

ModuleSecretStore::ModuleSecretStore() = default;

ModuleSecretStore::~ModuleSecretStore() = default;

SecretStore* ModuleSecretStore::store() {
    // Threads arriving during the first call wait here, so the read of `store_` below needs no
    // lock of its own.
    std::call_once(once_, [this] {
        std::string error;
        if (auto make = Module::find<MakeSecretStoreFn>(kSecretModule, kMakeSecretStore, error))
            store_.reset(make());
        else
            spdlog::info("no secret store ({}); the password is not remembered", error);
    });
    return store_.get();
}

std::optional<std::string> ModuleSecretStore::get(const std::string& key) {
    auto* s = store();
    return s ? s->get(key) : std::nullopt;
}

bool ModuleSecretStore::set(const std::string& key, const std::string& secret) {
    auto* s = store();
    return s && s->set(key, secret);
}

bool ModuleSecretStore::remove(const std::string& key) {
    auto* s = store();
    return s && s->remove(key);
}

} // namespace platform
