// A scenario script played against the symbol gallery, as `orvessa --headless --gallery
// --script FILE` does. A bad line must end the play with a message and exit code 1; a crash,
// a hang or an escaping exception is a fault. Scripts that write screenshots are skipped: the
// fuzzer must not write files where its input says.

#include <charconv>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "desktop/Driver.h"
#include "desktop/Gallery.h"
#include "desktop/Session.h"
#include "support/Fuzz.h"

namespace {

// The clock time the script's waits ask for. Long waits are slow, not wrong: a script that
// waits minutes is skipped so that slowness does not pass for a hang.
double clockTimeAskedFor(std::string_view text) {
    double total = 0;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string command, ms;
        if (!(words >> command >> ms) || command != "wait") continue;
        double v = 0;
        const auto r = std::from_chars(ms.data(), ms.data() + ms.size(), v);
        // Longer waits are refused by the player and end the script there.
        if (r.ec == std::errc{} && v > 0 && v <= 3600000) total += v;
    }
    return total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::asText(data, size);
    if (text.find("shot") != std::string_view::npos) return 0;
    if (clockTimeAskedFor(text) > 120000) return 0;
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
