#pragma once

#include "display/Picture.h"

#include <filesystem>
#include <string>

namespace artwork {

/// Decodes a packaged PNG/JPEG/GIF file into a premultiplied picture; nullptr and `error`
/// filled when it cannot.
display::PicturePtr decodePictureFile(const std::filesystem::path& file, std::string& error);

} // namespace artwork
