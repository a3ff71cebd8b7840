// A project's or lesson's description as the server sends it: text and picture names cut by
// "##", text pieces marked with "@text".

#include <string>

#include "app/manager/Records.h"
#include "support/Fuzz.h"

namespace rec = app::rec;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto d = fuzz::asText(data, size);
    const auto blocks = rec::parseDescription(d);
    const bool marked = d.find("@text") != std::string_view::npos;
    if (!marked) FUZZ_CHECK(blocks.size() == 1);
    for (const auto& b : blocks) {
        if (b.kind == rec::DescriptionBlock::Kind::text) {
            // Line feeds are the layout's business, never the text's.
            FUZZ_CHECK(b.value.find('\n') == std::string::npos);
        } else {
            // A picture block names one file: never empty, never two names run together.
            FUZZ_CHECK(!b.value.empty());
            FUZZ_CHECK(b.value.find("##") == std::string::npos);
            FUZZ_CHECK(b.value.find("@text") == std::string::npos);
        }
    }
    return 0;
}
