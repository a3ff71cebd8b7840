// data/open.xml from a storage folder that may have been damaged: whatever it holds, reading the
// first-run mark leaves a readable file behind whose mark says the first run is over.

#include <spdlog/spdlog.h>
#include <pugixml.hpp>

#include <string>

#include "app/OpeningView.h"
#include "app/Services.h"
#include "platform/Storage.h"
#include "support/Fuzz.h"

namespace {

platform::Storage& storage() {
    static platform::Storage s(fuzz::scratchDir());
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    spdlog::set_level(spdlog::level::off);
    app::Services services;
    services.storage = &storage();
    app::Services::set(services);

    FUZZ_CHECK(storage().writeFile(app::OpeningView::OPEN_FILE, fuzz::asText(data, size)));
    (void)app::OpeningView::takeFirstRunMark();

    const auto after = storage().readFile(app::OpeningView::OPEN_FILE);
    FUZZ_CHECK(after.has_value());
    pugi::xml_document doc;
    FUZZ_CHECK(doc.load_buffer(after->data(), after->size(), pugi::parse_default, pugi::encoding_utf8));
    // The mark says the first run is over ("0", or "0" before text the damage left beside it).
    FUZZ_CHECK(std::string(doc.child("open").child("mark").text().as_string()).rfind('0', 0) == 0);
    // An interrupted first run is not repeated.
    FUZZ_CHECK(!app::OpeningView::takeFirstRunMark());
    return 0;
}
