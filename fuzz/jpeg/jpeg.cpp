// The check an uploaded head photo passes and the picture made from it. The decoder library
// itself is not instrumented here; what is fuzzed is this code's own handling of any bytes.

#include "util/Jpeg.h"
#include "support/Fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto body = fuzz::asText(data, size);
    const bool whole = orvessa::util::wholeJpeg(body);
    if (whole)
        FUZZ_CHECK(body.size() >= 4 && static_cast<unsigned char>(body[0]) == 0xFF &&
                   static_cast<unsigned char>(body[1]) == 0xD8 && static_cast<unsigned char>(body[size - 1]) == 0xD9);
    // A small pixel cap keeps each run cheap.
    auto made = orvessa::util::squarePhoto(body, 16, 256 * 256);
    if (made.jpeg) FUZZ_CHECK(whole && orvessa::util::wholeJpeg(*made.jpeg));
    return 0;
}
