#pragma once

#include <functional>
#include <optional>
#include <string>

namespace app {

/// What the account file remembers of the last login.
struct SavedLogin {
    std::string account;
    bool remember = false;
    /// The password as files of earlier versions kept it in the clear. The read moves it into
    /// the protected storage and rewrites the file without it once it is stored there.
    std::optional<std::string> oldPassword;
};

/// `data/account.xml` in the storage folder (root `Date` with `account` and `remember`) and the
/// remembered password, which lives only in the protected storage under the account number.
/// The protected storage may block (it is a service on the session bus), so it is only ever
/// called on the background worker; its results arrive in a later turn.
class AccountFile {
public:
    static constexpr const char* path = "data/account.xml";

    /// Reads the file. A missing or unreadable file is (re)created with the initial content and
    /// reads as empty. An old `password` element leaves the file once the protected storage
    /// holds it (at once when the login is not remembered).
    static SavedLogin read();
    /// Stores or forgets the password (remember on or off), then rewrites the file whole. The
    /// file says "remember" only once the password is stored: without a protected storage it
    /// says false, so no later run logs in with an empty password. The secret of a number
    /// saved before under another account is forgotten too. `done` (may be empty) hears
    /// whether the password is remembered.
    static void save(const std::string& account, bool remember, const std::string& password,
                     std::function<void(bool remembered)> done = {});

    /// Looks up the remembered password of an account; `done` hears it in a later turn
    /// (nothing when the protected storage holds none or cannot be reached).
    static void rememberedPassword(const std::string& account, std::function<void(std::optional<std::string>)> done);
};

} // namespace app
