// An artwork symbol file. The library reads it from a folder that also holds every packaged
// symbol and picture (linked in), so `use` and `picture` children reach real files. Bad
// artwork must be refused with an ArtworkError naming what is wrong; any other way out is a
// fault.

#include <filesystem>
#include <system_error>

#include "artwork/Artwork.h"
#include "support/Fuzz.h"

namespace fs = std::filesystem;

namespace {

const fs::path& assets() {
    static const fs::path dir = [] {
        const fs::path real = ORVESSA_FUZZ_ASSETS;
        const fs::path dir = fuzz::scratchDir() / "assets";
        fs::create_directories(dir / "artwork");
        for (const auto& e : fs::directory_iterator(real / "artwork"))
            fs::create_symlink(e.path(), dir / "artwork" / e.path().filename());
        for (const auto& e : fs::directory_iterator(real))
            if (e.path().filename() != "artwork") fs::create_directory_symlink(e.path(), dir / e.path().filename());
        return dir;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& dir = assets();
    fuzz::writeFile(dir / "artwork" / "Fuzz.json", fuzz::asText(data, size));
    artwork::Library library(dir);
    try {
        auto tree = library.make("Fuzz");
        FUZZ_CHECK(tree != nullptr);
        FUZZ_CHECK(tree->symbol == "Fuzz");
        // A second instance is built from the checked document.
        FUZZ_CHECK(library.make("Fuzz") != tree);
    } catch (const artwork::ArtworkError&) {}
    return 0;
}
