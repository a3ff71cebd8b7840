/*
 * Keeps the last login in a small XML file and its password in the protected storage. File access
 * happens directly in the calling code, while the protected storage is reached through
 * withSecrets, which answers in a later turn. Both save and the move of an old password in read
 * deal with the secret first and write the file from the outcome, so a failed store is not
 * recorded as a remembered login.
 */
#include "app/login/AccountFile.h"

#include <spdlog/spdlog.h>
#include <pugixml.hpp>

#include <sstream>

#include "app/Services.h"
#include "display/EventLoop.h"
#include "platform/SecretStore.h"
#include "platform/Storage.h"
#include "platform/WorkerThread.h"

namespace app {

namespace {

// A null pointer or a text of blanks gives "", so the single blanks of the initial file read as no
// account and no remembered login.
std::string trimmed(const char* text) {
    std::string s(text ? text : "");
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Builds the document from nothing with just these two elements, so a successful write also drops
// an old password element.
bool writeFile(const std::string& account, const std::string& remember) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    auto root = doc.append_child("Date");
    root.append_child("account").text().set(account.c_str());
    root.append_child("remember").text().set(remember.c_str());
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    auto* storage = services().storage;
    if (!storage || !storage->writeFile(AccountFile::path, out.str())) {
        spdlog::warn("{} could not be written", AccountFile::path);
        return false;
    }
    return true;
}

/// The initial content: an account and a remember element holding a single blank each.
void writeInitial() { writeFile(" ", " "); }

std::string secretKey(const std::string& account) { return account; }

/// Runs `work` against the protected storage on the background worker and hands its result to
/// `done` on the UI thread; without a storage or a worker, `done` hears `none` (a later turn
/// all the same).
template <class R>
void withSecrets(std::function<R(platform::SecretStore&)> work, std::function<void(R)> done, R none) {
    auto* secrets = services().secrets;
    auto* worker = services().background;
    // With neither a worker nor a loop, `done` is never called.
    if (!secrets || !worker) {
        if (auto* loop = services().loop) loop->post([done = std::move(done), none = std::move(none)] { done(none); });
        return;
    }
    // The job holds a bare pointer to the storage, which must therefore outlive the jobs handed to
    // the worker.
    worker->run<R>([secrets, work = std::move(work)] { return work(*secrets); }, std::move(done));
}

} // namespace

SavedLogin AccountFile::read() {
    SavedLogin saved;
    auto* storage = services().storage;
    auto bytes = storage ? storage->readFile(path) : std::nullopt;
    if (!bytes) {
        writeInitial();
        return saved;
    }
    pugi::xml_document doc;
    auto parsed = doc.load_buffer(bytes->data(), bytes->size(), pugi::parse_default, pugi::encoding_utf8);
    auto root = doc.child("Date");
    if (!parsed || !root) {
        // A damaged file remembers nothing trustworthy; start again as on first use.
        spdlog::warn("{} is damaged ({}); it is made anew", path, parsed ? "no Date root" : parsed.description());
        writeInitial();
        return saved;
    }
    saved.account = trimmed(root.child("account").text().get());
    // Nothing but the exact word "true" counts; a missing element, a blank or "True" reads as
    // false.
    saved.remember = trimmed(root.child("remember").text().get()) == "true";
    if (auto old = root.child("password")) {
        saved.oldPassword = trimmed(old.text().get());
        if (!saved.remember || saved.oldPassword->empty()) {
            // Not needed for any login: it leaves the file at once.
            writeFile(saved.account, saved.remember ? "true" : "false");
        } else {
            // The clear-text password leaves the file only once the protected storage holds it
            // (or holds a newer one); until then the file stays as it is.
            const auto account = saved.account;
            // Copied because `saved` goes back to the caller while the worker's job may still be
            // waiting.
            const auto password = *saved.oldPassword;
            withSecrets<bool>(
                [account, password](platform::SecretStore& secrets) {
                    // A password already stored wins over the one in the file. Reporting true
                    // without a write still lets the file be cleaned.
                    if (secrets.get(secretKey(account))) return true;
                    return secrets.set(secretKey(account), password);
                },
                [account](bool stored) {
                    // On false the file keeps its password element, so the next read tries the
                    // move again.
                    if (stored)
                        writeFile(account, "true");
                    else
                        spdlog::info("no protected storage answers: the old password stays where it was");
                },
                false);
        }
    }
    // Returned without waiting for the move; oldPassword is filled in whether or not the move
    // succeeds.
    return saved;
}

void AccountFile::save(const std::string& account, bool remember, const std::string& password,
                       std::function<void(bool)> done) {
    // The earlier account must be read now, since the closing writeFile replaces it. If the file
    // is missing or does not parse, this stays empty and no other account's secret is removed.
    std::string before;
    if (auto* storage = services().storage) {
        if (auto bytes = storage->readFile(path)) {
            pugi::xml_document doc;
            if (doc.load_buffer(bytes->data(), bytes->size()))
                before = trimmed(doc.child("Date").child("account").text().get());
        }
    }
    // An empty password or account cannot be remembered, so such a call takes the forgetting path
    // even with `remember` on.
    const bool keep = remember && !password.empty() && !account.empty();
    withSecrets<bool>(
        [account, before, password, keep](platform::SecretStore& secrets) {
            // Saving "B" over a file that names "A" removes the secret of "A"; saving "A" again
            // leaves it for the steps below.
            if (!before.empty() && before != account) secrets.remove(secretKey(before));
            if (keep) {
                if (secrets.set(secretKey(account), password)) return true;
                spdlog::info("no protected storage answers: the password is not remembered");
                return false;
            }
            // Forgetting also reports false, which makes the file say "false".
            if (!account.empty()) secrets.remove(secretKey(account));
            return false;
        },
        [account, done = std::move(done)](bool remembered) {
            // The file is written before `done` runs, so a callback that reads it again meets the
            // new content.
            writeFile(account, remembered ? "true" : "false");
            if (done) done(remembered);
        },
        false);
}

void AccountFile::rememberedPassword(const std::string& account, std::function<void(std::optional<std::string>)> done) {
    if (account.empty()) {
        // Posted rather than called directly, so `done` runs after this function has returned, as
        // it does on the path through the worker.
        if (auto* loop = services().loop) loop->post([done = std::move(done)] { done(std::nullopt); });
        return;
    }
    withSecrets<std::optional<std::string>>(
        [account](platform::SecretStore& secrets) { return secrets.get(secretKey(account)); }, std::move(done),
        std::nullopt);
}

} // namespace app
