// data/account.xml from a storage folder that may have been damaged or written by an earlier
// version (with the password in the clear). Whatever it holds, one read leaves a file without
// a password, and reading it again gives the same login.

#include <spdlog/spdlog.h>
#include <pugixml.hpp>

#include <algorithm>
#include <string>

#include "app/Services.h"
#include "app/login/AccountFile.h"
#include "display/EventLoop.h"
#include "platform/Dispatcher.h"
#include "platform/Storage.h"
#include "platform/WorkerThread.h"
#include "support/Fuzz.h"
#include "support/MemorySecretStore.h"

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
    using app::AccountFile;
    spdlog::set_level(spdlog::level::off);
    // The protected storage is only asked on a worker, its results come back through the loop.
    display::EventLoop loop(std::make_unique<display::ManualClock>());
    platform::LoopDispatcher<display::EventLoop> dispatcher(loop);
    platform::WorkerThread worker(dispatcher);
    support::MemorySecretStore secrets;
    app::Services services;
    services.loop = &loop;
    services.dispatcher = &dispatcher;
    services.background = &worker;
    services.storage = &storage();
    services.secrets = &secrets;
    app::Services::set(services);
    const auto settle = [&] {
        FUZZ_CHECK(loop.drainWorkers(5000));
        while (loop.runOnce()) {}
    };

    FUZZ_CHECK(storage().writeFile(AccountFile::path, fuzz::asText(data, size)));
    const auto first = AccountFile::read();
    settle();

    const auto after = storage().readFile(AccountFile::path);
    FUZZ_CHECK(after.has_value());
    pugi::xml_document doc;
    FUZZ_CHECK(doc.load_buffer(after->data(), after->size(), pugi::parse_default, pugi::encoding_utf8));
    FUZZ_CHECK(!doc.child("Date").child("password"));

    // The old clear-text password now lives in the protected storage only.
    if (first.oldPassword && first.remember && !first.oldPassword->empty() && !first.account.empty()) {
        std::optional<std::string> remembered;
        AccountFile::rememberedPassword(first.account,
                                        [&](std::optional<std::string> p) { remembered = std::move(p); });
        settle();
        FUZZ_CHECK(remembered == *first.oldPassword);
    }

    const auto second = AccountFile::read();
    FUZZ_CHECK(!second.oldPassword);
    FUZZ_CHECK(second.remember == first.remember);
    if (plain(first.account)) FUZZ_CHECK(second.account == first.account);

    app::Services::set({});
    return 0;
}
