/*
 * Looks up, stores and clears secrets through libsecret's synchronous calls, so each operation
 * blocks its caller until the service answers. Every operation builds an attribute table from the
 * key and an error holder, both released on whichever return is taken. Failures pass through one
 * reporting method, whose atomic flag sets the log level.
 */
#include "platform/LibsecretStore.h"

#include <libsecret/secret.h>
#include <spdlog/spdlog.h>

namespace platform {

namespace {

const SecretSchema* loginSchema() {
    // Static, so the pointer handed out stays valid for the life of the program.
    static const SecretSchema schema = {
        "org.orvessa.Login",
        SECRET_SCHEMA_NONE,
        {
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

// The attribute table of one key; borrows the key's characters.
struct Attributes {
    // g_hash_table_new sets no destroy functions, so the table neither copies nor frees its
    // strings; the key must outlive it, as the callers' parameter does.
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    explicit Attributes(const std::string& key) {
        g_hash_table_insert(table, const_cast<char*>("account"), const_cast<char*>(key.c_str()));
    }
    ~Attributes() { g_hash_table_unref(table); }
};

// libsecret allocates the error and the receiver must free it; the destructor does so on early
// returns too.
struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() {
        if (error) g_error_free(error);
    }
    const char* message() const { return error ? error->message : "no answer"; }
};

} // namespace

void LibsecretStore::unavailable(const char* what, const char* why) {
    // exchange returns the old value, so even with several threads failing at once exactly one
    // sees false and logs at info level.
    if (!reported_.exchange(true))
        spdlog::info("secret service unavailable ({} failed: {}); the password is not remembered", what, why);
    else
        spdlog::debug("secret service {} failed: {}", what, why);
}

std::optional<std::string> LibsecretStore::get(const std::string& key) {
    Attributes attributes(key);
    ErrorHolder e;
    gchar* secret = secret_password_lookupv_sync(loginSchema(), attributes.table, nullptr, &e.error);
    // A null secret alone is ambiguous: with an error the lookup failed and is reported, without
    // one no entry matches the key, which is not logged.
    if (e.error) {
        unavailable("lookup", e.message());
        return std::nullopt;
    }
    if (!secret) return std::nullopt;
    std::string value(secret);
    secret_password_free(secret); // wipes the copy libsecret made
    return value;
}

bool LibsecretStore::set(const std::string& key, const std::string& secret) {
    Attributes attributes(key);
    ErrorHolder e;
    std::string label = "Orvessa login (" + key + ")";
    gboolean ok = secret_password_storev_sync(loginSchema(), attributes.table, SECRET_COLLECTION_DEFAULT, label.c_str(),
                                              secret.c_str(), nullptr, &e.error);
    if (!ok) {
        unavailable("store", e.message());
        return false;
    }
    return true;
}

bool LibsecretStore::remove(const std::string& key) {
    Attributes attributes(key);
    ErrorHolder e;
    // FALSE without an error only means there was nothing to remove.
    secret_password_clearv_sync(loginSchema(), attributes.table, nullptr, &e.error);
    if (e.error) {
        unavailable("clear", e.message());
        return false;
    }
    return true;
}

} // namespace platform
