#pragma once
// Passwords, session tokens and codes. Nothing here is ever logged.

#include <cstdint>
#include <filesystem>
#include <functional>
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

// Bounds how many hashes (and verifications) run at once; the others wait their turn. Each
// takes the cost's memory, so unbounded parallel logins could exhaust the machine.
void limitConcurrentHashes(int n);

std::string hashPassword(std::string_view password, PasswordCost cost);
bool verifyPassword(const std::string& hash, std::string_view password);
// The work of one verification at `cost` against a hash nobody's password matches: a login for
// an unknown number takes as long as a wrong password for a known one.
void verifyAgainstNoOne(std::string_view password, PasswordCost cost);
// Verifications run since the start (for the checks that a path verifies at all).
std::uint64_t passwordVerifications();

// A random 128-bit token as 32 hex digits (the cookie's value).
std::string newToken();
// The digest under which a token is stored (32 bytes), so a stolen database holds no usable token.
std::string tokenDigest(std::string_view token);
bool looksLikeToken(std::string_view token);
// tokenDigest as 64 hex digits, for keys kept in text columns (payment references).
std::string digestHex(std::string_view text);
// A digest keyed with a server secret (64 hex digits): without the key, a stolen database
// does not let anyone try the 10 000 codes of a number offline.
std::string keyedDigestHex(std::string_view key, std::string_view text);
// A random secret key for keyedDigestHex.
std::string newKey();
// A uniformly drawn number of `digits` decimal digits, from the system's secure source.
std::string randomDigits(int digits);

// The server's secret key from a file only its owner may read; a missing file is created with
// a new key (owner-only). Throws when the file is readable by others or cannot be made.
std::string loadOrCreateSecretFile(const std::string& path);

// Writes text to a new file only the owner can read (never over an existing one); false when
// the file exists or cannot be written.
bool writeOwnerOnlyFile(const std::string& path, const std::string& text);

// The folder the server keeps its own files in (the secret key, the demo accounts) when no
// database file names a place beside it: systemd's STATE_DIRECTORY for a service, else
// $XDG_STATE_HOME/orvessa, else ~/.local/state/orvessa, else /var/lib/orvessa. Never the
// current folder, which is often a checkout. `env` reads a variable (std::getenv).
std::filesystem::path stateFolder(const std::function<const char*(const char*)>& env);

// A random password of letters and digits for demo accounts.
std::string newPassword(std::size_t length = 10);

} // namespace orvessa::util
