#include "util/Secrets.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>

namespace orvessa::util {

PasswordCost PasswordCost::interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}
PasswordCost PasswordCost::moderate() { return {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE}; }
PasswordCost PasswordCost::minimum() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

void initSecrets() {
    // sodium_init returns 1 when the library is already set up, so only a negative result is a
    // failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

namespace {

// Both numbers are read and changed only under the mutex. used can exceed limit for a while after
// the limit is lowered.
struct HashSlots {
    std::mutex mutex;
    std::condition_variable freed;
    int limit = 4, used = 0;
};
HashSlots& slots() {
    static HashSlots s;
    return s;
}

// Holds one slot for its lifetime, so the slot is given back even when hashPassword throws. A copy
// would give the same slot back twice, hence no copying.
class HashSlot {
public:
    HashSlot() {
        auto& s = slots();
        std::unique_lock lock(s.mutex);
        s.freed.wait(lock, [&] { return s.used < s.limit; });
        ++s.used;
    }
    ~HashSlot() {
        auto& s = slots();
        {
            std::lock_guard lock(s.mutex);
            --s.used;
        }
        // One slot came free, so one waiter is enough; the mutex is already released, so the woken
        // thread need not wait for it.
        s.freed.notify_one();
    }
    HashSlot(const HashSlot&) = delete;
    HashSlot& operator=(const HashSlot&) = delete;
};

} // namespace

void limitConcurrentHashes(int n) {
    auto& s = slots();
    {
        std::lock_guard lock(s.mutex);
        // A limit of zero would leave every caller waiting forever.
        s.limit = n < 1 ? 1 : n;
    }
    // Raising the limit can admit several waiters at once. Lowering it interrupts nobody:
    // newcomers wait until used falls below the new limit.
    s.freed.notify_all();
}

std::string hashPassword(std::string_view password, PasswordCost cost) {
    HashSlot slot;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.ops, cost.memory,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    // The text carries the salt and cost along with the hash, so verifyPassword needs no cost
    // argument.
    return out;
}

// Atomic because several verifications may run at the same time.
std::atomic<std::uint64_t> verifications{0};

bool verifyPassword(const std::string& hash, std::string_view password) {
    // An empty hash matches no password; it takes no slot and is not counted.
    if (hash.empty()) return false;
    HashSlot slot;
    ++verifications;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void verifyAgainstNoOne(std::string_view password, PasswordCost cost) {
    // One hash per cost, of a random password, made the first time it is needed.
    static std::mutex mutex;
    static std::map<std::pair<unsigned long long, std::size_t>, std::string> hashes;
    std::string hash;
    {
        // Held while the hash is made, so simultaneous first callers do not each compute one. The
        // copy lets the verification below run outside this lock.
        std::lock_guard lock(mutex);
        auto& made = hashes[{cost.ops, cost.memory}];
        // If hashing throws, the entry stays empty and the next call tries again.
        if (made.empty()) made = hashPassword(newPassword(20), cost);
        hash = made;
    }
    // The result is dropped; only the time spent matters.
    verifyPassword(hash, password);
}

std::uint64_t passwordVerifications() { return verifications.load(); }

std::string newToken() {
    unsigned char raw[16];
    randombytes_buf(raw, sizeof raw);
    // 16 bytes become 32 digits plus the terminating zero that sodium_bin2hex writes.
    char hex[sizeof raw * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    return hex;
}

std::string tokenDigest(std::string_view token) {
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr, 0);
    // The digest may contain zero bytes, so the length is passed explicitly.
    return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

std::string digestHex(std::string_view text) {
    std::string raw = tokenDigest(text);
    std::string hex(raw.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
    // Drops the terminating zero: 32 bytes need 65 characters of room but give 64 digits.
    hex.pop_back();
    return hex;
}

std::string keyedDigestHex(std::string_view key, std::string_view text) {
    unsigned char out[crypto_generichash_BYTES];
    // BLAKE2b takes keys of 16 to 64 bytes; longer secrets are folded into one first.
    unsigned char k[crypto_generichash_KEYBYTES];
    crypto_generichash(k, sizeof k, reinterpret_cast<const unsigned char*>(key.data()), key.size(), nullptr, 0);
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(text.data()), text.size(), k, sizeof k);
    char hex[sizeof out * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, out, sizeof out);
    return hex;
}

// Gives 64 hex digits, well above the 32 characters loadOrCreateSecretFile demands.
std::string newKey() {
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    char hex[sizeof raw * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    return hex;
}

std::string randomDigits(int digits) {
    std::string out;
    // Digits are drawn one by one and kept as text, so leading zeros survive: four digits can give
    // 0042.
    for (int i = 0; i < digits; ++i) out += static_cast<char>('0' + randombytes_uniform(10));
    return out;
}

bool looksLikeToken(std::string_view token) {
    // The length and lower-case digits match what newToken produces.
    if (token.size() != 32) return false;
    for (char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool writeOwnerOnlyFile(const std::string& path, const std::string& text) {
    // O_EXCL makes the call fail if the path exists, even as a symbolic link, and the mode applies
    // from creation, so the file is never open to others.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text; the loop goes on from where it stopped.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    bool ok = done == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    // A partial file must not stay: it could be read as a key later, and O_EXCL would block
    // another attempt.
    if (!ok) ::unlink(path.c_str());
    return ok;
}

std::string loadOrCreateSecretFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file is created; another error, such as denied permission, throws rather
        // than replacing a key that may exist.
        if (errno != ENOENT || !writeOwnerOnlyFile(path, newKey() + "\n"))
            throw std::runtime_error("cannot create the secret file " + path);
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw std::runtime_error("cannot read the secret file " + path);
    }
    struct stat st {};
    // Checks the opened file itself, not whatever the path names by now. Any group or other
    // permission bit is refused: 0600 passes, 0640 does not.
    if (::fstat(fd, &st) != 0 || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::close(fd);
        throw std::runtime_error("the secret file " + path + " must be readable by its owner only (chmod 600)");
    }
    std::string key;
    char buf[256];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0 && key.size() < 4096) key.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r' || key.back() == ' ')) key.pop_back();
    // Measured after trimming, so the newline written at creation does not count.
    if (key.size() < 32) throw std::runtime_error("the secret file " + path + " holds less than 32 characters");
    return key;
}

std::filesystem::path stateFolder(const std::function<const char*(const char*)>& env) {
    // An unset variable and an empty one are treated alike, so both fall through to the next
    // choice.
    auto set = [&](const char* name) -> std::string {
        const char* v = env(name);
        return v && *v ? std::string(v) : std::string();
    };
    // systemd may name several folders, separated by colons; the first is the service's own.
    if (auto service = set("STATE_DIRECTORY"); !service.empty()) return service.substr(0, service.find(':'));
    // Relative values are to be ignored, as the base directory rules say.
    if (auto xdg = set("XDG_STATE_HOME"); !xdg.empty() && xdg.front() == '/')
        return std::filesystem::path(xdg) / "orvessa";
    if (auto home = set("HOME"); !home.empty() && home.front() == '/')
        return std::filesystem::path(home) / ".local" / "state" / "orvessa";
    return "/var/lib/orvessa";
}

std::string newPassword(std::size_t length) {
    // No look-alike characters, so a person can type it from the console.
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string out;
    // The minus one leaves out the string's terminating zero.
    for (std::size_t i = 0; i < length; ++i) out += alphabet[randombytes_uniform(sizeof alphabet - 1)];
    return out;
}

} // namespace orvessa::util
