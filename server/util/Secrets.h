#pragma once
// Passwords, session tokens and codes. Nothing here is ever logged.

#include <string>
#include <string_view>

namespace orvessa::util {

// Argon2id cost. The default is libsodium's interactive level; tests use the minimum.
struct PasswordCost {
    unsigned long long ops;
    std::size_t memory;
    static PasswordCost interactive();
    static PasswordCost moderate();
    static PasswordCost minimum();
};

// Must be called once before any other function here.
void initSecrets();

std::string hashPassword(std::string_view password, PasswordCost cost);
bool verifyPassword(const std::string& hash, std::string_view password);

// A random 128-bit token as 32 hex digits (the cookie's value).
std::string newToken();
// The digest under which a token is stored (32 bytes), so a stolen database holds no usable token.
std::string tokenDigest(std::string_view token);
bool looksLikeToken(std::string_view token);
// tokenDigest as 64 hex digits, for keys kept in text columns (codes, payment references).
std::string digestHex(std::string_view text);

// A random password of letters and digits for demo accounts.
std::string newPassword(std::size_t length = 10);

} // namespace orvessa::util
