#pragma once

#include <optional>
#include <string>

namespace app {

/// What the account file remembers of the last login.
struct SavedLogin {
    std::string account;
    bool remember = false;
    /// The password as files of earlier versions kept it in the clear. It is read once: the
    /// read moves it into the protected storage and rewrites the file without it.
    std::optional<std::string> oldPassword;
};

/// `data/account.xml` in the storage folder (root `Date` with `account` and `remember`) and the
/// remembered password, which lives only in the protected storage under the account number.
class AccountFile {
public:
    static constexpr const char* path = "data/account.xml";

    /// Reads the file. A missing or unreadable file is (re)created with the initial content and
    /// reads as empty. An old `password` element is taken out of the file at once.
    static SavedLogin read();
    /// Rewrites the file whole; the password is remembered (remember on) or forgotten (off).
    /// The secret of a number saved before under another account is forgotten too.
    static void save(const std::string& account, bool remember, const std::string& password);

    /// The remembered password of an account, if the protected storage holds one.
    static std::optional<std::string> rememberedPassword(const std::string& account);
};

} // namespace app
