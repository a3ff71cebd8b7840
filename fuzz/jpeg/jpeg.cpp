// The check an uploaded head photo passes before the server stores it. The decoder library
// itself is not instrumented here; what is fuzzed is the check's own handling of any bytes.

#include "util/Jpeg.h"
#include "support/Fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto body = fuzz::asText(data, size);
    if (orvessa::util::readableJpeg(body))
        FUZZ_CHECK(body.size() >= 4 && static_cast<unsigned char>(body[0]) == 0xFF &&
                   static_cast<unsigned char>(body[1]) == 0xD8);
    return 0;
}
