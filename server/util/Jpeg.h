#pragma once
// The check an uploaded picture passes before it is stored.

#include <string_view>

namespace orvessa::util {

// A JPEG the decoder can read, at most 10000 pixels each way.
bool readableJpeg(std::string_view body);

} // namespace orvessa::util
