#include "app/login/AccountFile.h"

#include <spdlog/spdlog.h>
#include <pugixml.hpp>

#include <sstream>

#include "app/Services.h"
#include "platform/SecretStore.h"
#include "platform/Storage.h"

namespace app {

namespace {

std::string trimmed(const char* text) {
    std::string s(text ? text : "");
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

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

bool rememberSecret(const std::string& account, const std::string& password) {
    auto* secrets = services().secrets;
    if (account.empty() || !secrets) return false;
    if (!secrets->set(secretKey(account), password)) {
        spdlog::info("no protected storage answers: the password is not remembered");
        return false;
    }
    return true;
}

void forgetSecret(const std::string& account) {
    auto* secrets = services().secrets;
    if (account.empty() || !secrets) return;
    secrets->remove(secretKey(account));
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
    saved.remember = trimmed(root.child("remember").text().get()) == "true";
    if (auto old = root.child("password")) {
        saved.oldPassword = trimmed(old.text().get());
        // The clear-text password leaves the file now: it goes into the protected storage (when
        // the login is remembered and nothing newer is there) and the file is written without it.
        if (saved.remember && !saved.oldPassword->empty() && !rememberedPassword(saved.account))
            rememberSecret(saved.account, *saved.oldPassword);
        writeFile(saved.account, saved.remember ? "true" : "false");
    }
    return saved;
}

void AccountFile::save(const std::string& account, bool remember, const std::string& password) {
    std::string before;
    if (auto* storage = services().storage) {
        if (auto bytes = storage->readFile(path)) {
            pugi::xml_document doc;
            if (doc.load_buffer(bytes->data(), bytes->size()))
                before = trimmed(doc.child("Date").child("account").text().get());
        }
    }
    writeFile(account, remember ? "true" : "false");
    if (!before.empty() && before != account) forgetSecret(before);
    if (remember && !password.empty())
        rememberSecret(account, password);
    else
        forgetSecret(account);
}

std::optional<std::string> AccountFile::rememberedPassword(const std::string& account) {
    auto* secrets = services().secrets;
    if (account.empty() || !secrets) return std::nullopt;
    return secrets->get(secretKey(account));
}

} // namespace app
