#pragma once
// What an uploaded picture passes before it is stored, and the picture the server keeps instead.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvessa::util {

// One whole JPEG and nothing else: it starts with its start marker, every segment is complete,
// and the bytes end with its end marker. A cut-off upload fails, and so does a JPEG with
// anything after its end (another file joined on, as polyglots are made).
bool wholeJpeg(std::string_view body);

enum class PhotoRefusal { notJpeg, tooManyPixels };

struct SquarePhoto {
    std::optional<std::string> jpeg; // none: refused for `refusal`
    PhotoRefusal refusal = PhotoRefusal::notJpeg;
};

// The server's own `side` × `side` JPEG cut from the middle of the picture and scaled. The
// picture's size is read from its header first, so one of more than maxPixels is refused
// without being decoded; the decoder also stops at the first damaged byte.
SquarePhoto squarePhoto(std::string_view body, int side, std::size_t maxPixels);

} // namespace orvessa::util
