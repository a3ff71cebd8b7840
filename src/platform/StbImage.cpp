// The stb_image decoder, compiled here with only the formats we accept, its symbols kept
// private to this library, and its own dimension ceiling as a second guard behind the
// header check in PictureDecoder.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 4096
#define STBI_FAILURE_USERMSG

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "platform/StbImage.h"

namespace platform::stb {

bool info(const std::uint8_t* data, int size, int& width, int& height) {
    int components = 0;
    return stbi_info_from_memory(data, size, &width, &height, &components) != 0;
}

std::uint8_t* loadRgba(const std::uint8_t* data, int size, int& width, int& height) {
    int components = 0;
    return stbi_load_from_memory(data, size, &width, &height, &components, 4);
}

void release(std::uint8_t* pixels) { stbi_image_free(pixels); }

const char* lastError() { return stbi_failure_reason(); }

} // namespace platform::stb
