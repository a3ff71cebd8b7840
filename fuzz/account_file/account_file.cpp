// data/account.xml from a storage folder that may have been damaged or written by an earlier
// version (with the password in the clear). Whatever it holds, one read leaves a file without
// a password, and reading it again gives the same login.

#include <spdlog/spdlog.h>
#include <pugixml.hpp>

#include <algorithm>
#include <string>

#include "app/Services.h"
#include "app/login/AccountFile.h"
#include "platform/SecretStore.h"
#include "platform/Storage.h"
#include "support/Fuzz.h"

namespace {

platform::Storage& storage() {
    static platform::Storage s(fuzz::scratchDir());
    return s;
}

// XML folds line ends and cannot carry most control characters, so only plain texts are
// expected to come back exactly.
bool plain(const std::string& s) {
    return std::none_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orv::login::AccountFile;
    spdlog::set_level(spdlog::level::off);
    platform::MemorySecretStore secrets;
    orv::Services services;
    services.storage = &storage();
    services.secrets = &secrets;
    orv::Services::set(services);

    FUZZ_CHECK(storage().writeFile(AccountFile::path, fuzz::asText(data, size)));
    const auto first = AccountFile::read();

    const auto after = storage().readFile(AccountFile::path);
    FUZZ_CHECK(after.has_value());
    pugi::xml_document doc;
    FUZZ_CHECK(doc.load_buffer(after->data(), after->size(), pugi::parse_default, pugi::encoding_utf8));
    FUZZ_CHECK(!doc.child("Date").child("password"));

    // The old clear-text password now lives in the protected storage only.
    if (first.oldPassword && first.remember && !first.oldPassword->empty() && !first.account.empty())
        FUZZ_CHECK(AccountFile::rememberedPassword(first.account) == *first.oldPassword);

    const auto second = AccountFile::read();
    FUZZ_CHECK(!second.oldPassword);
    FUZZ_CHECK(second.remember == first.remember);
    if (plain(first.account)) FUZZ_CHECK(second.account == first.account);

    orv::Services::set({});
    return 0;
}
