/*
 * Accepts or refuses bytes as a JPEG by their leading marker, then by what the decoder finds in
 * the header.
 */
#include "util/Jpeg.h"

#include <turbojpeg.h>

namespace orvessa::util {

bool readableJpeg(std::string_view body) {
    // The size test comes first because three bytes are indexed after it.
    if (body.size() < 4 || static_cast<unsigned char>(body[0]) != 0xFF || static_cast<unsigned char>(body[1]) != 0xD8 ||
        static_cast<unsigned char>(body[2]) != 0xFF)
        return false;
    tjhandle tj = tjInitDecompress();
    if (!tj) return false;
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    // Only the header is parsed for the dimensions; no pixels are decoded.
    int rc = tjDecompressHeader3(tj, reinterpret_cast<const unsigned char*>(body.data()),
                                 static_cast<unsigned long>(body.size()), &w, &h, &subsamp, &colorspace);
    tjDestroy(tj);
    return rc == 0 && w > 0 && h > 0 && w <= 10000 && h <= 10000;
}

} // namespace orvessa::util
