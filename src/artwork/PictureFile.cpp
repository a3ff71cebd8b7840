/*
 * Reads a whole picture file into memory, decodes it to RGBA and packs it into a Picture with
 * premultiplied colours; on failure it returns nullptr and fills in error.
 */
#include "artwork/PictureFile.h"

// Private copy of the decoder: static functions, so it cannot clash with another library's.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO_UNUSED
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <fstream>
#include <iterator>
#include <vector>

namespace artwork {

display::PicturePtr decodePictureFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read picture file '" + file.string() + "'";
        return nullptr;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0, n = 0;
    // The final 4 asks for four channels whatever the file holds, which the i * 4 steps below
    // depend on.
    unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!data) {
        error = "cannot decode picture file '" + file.string() + "': " + stbi_failure_reason();
        return nullptr;
    }
    auto pic = display::Picture::make(w, h);
    for (size_t i = 0; i < pic->pixels.size(); ++i) {
        uint32_t r = data[i * 4], g = data[i * 4 + 1], b = data[i * 4 + 2], a = data[i * 4 + 3];
        // Adding 127 rounds to the nearest value: r = 101 with a = 128 gives 13055 / 255 = 51,
        // where plain division gives 50. Alpha 255 leaves a colour unchanged and alpha 0 makes it
        // 0.
        r = (r * a + 127) / 255;
        g = (g * a + 127) / 255;
        b = (b * a + 127) / 255;
        pic->pixels[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    stbi_image_free(data);
    return pic;
}

} // namespace artwork
