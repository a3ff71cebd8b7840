#pragma once
// Names of files in the media folder.

#include <string>

namespace orvessa {

// Content type by file name, "" for kinds the media folder does not serve.
std::string mediaType(const std::string& path);
// Whether a path below /massagist/ may name a media file (no "..", no odd characters).
bool safeMediaPath(const std::string& path);

} // namespace orvessa
