// A scenario script played against the symbol gallery, as `orvessa --headless --gallery
// --script FILE` does. A bad line must end the play with a message and exit code 1; a crash,
// a hang or an escaping exception is a fault. Scripts that write screenshots are skipped: the
// fuzzer must not write files where its input says.

#include <iostream>
#include <string_view>

#include "desktop/Driver.h"
#include "desktop/Gallery.h"
#include "desktop/Session.h"
#include "support/Fuzz.h"

// The renderer tells the leak checker to ignore fontconfig's lifelong caches only where the
// compiler says __SANITIZE_ADDRESS__ (gcc); clang says it through __has_feature.
#if !defined(__SANITIZE_ADDRESS__) && defined(__has_feature)
#if __has_feature(address_sanitizer)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::asText(data, size);
    if (text.find("shot") != std::string_view::npos) return 0;
    const auto file = fuzz::scratchDir() / "scenario.txt";
    fuzz::writeFile(file, text);

    desktop::GalleryApp app; // outlives the session, which stops it on the way out
    desktop::Session session(540, 960, true);
    session.start(app, true);
    // Failed lines report on stderr; the fuzzer's own output stays readable without them.
    auto* saved = std::cerr.rdbuf(nullptr);
    const int rc = desktop::playScript(session, file.string());
    std::cerr.rdbuf(saved);
    std::cerr.clear();
    FUZZ_CHECK(rc == 0 || rc == 1);
    return 0;
}
