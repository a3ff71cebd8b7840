#pragma once
// Demo pictures drawn at seed time: a soft two-colour field with a few translucent circles and
// a title drawn with Pango ("\n" starts a smaller second line). JPEG through libjpeg-turbo.

#include <cstdint>
#include <string>
#include <vector>

namespace orvessa::seed {

struct Rgb {
    std::uint8_t r, g, b;
};

struct PictureSpec {
    int width = 300;
    int height = 200;
    Rgb from{0x0A, 0xBB, 0x64};
    Rgb to{0x08, 0x7A, 0x52};
    std::string title;      // UTF-8; "\n" starts a smaller second line
    std::uint32_t seed = 1; // places the circles
};

// The JPEG bytes of the picture.
std::vector<unsigned char> makeJpeg(const PictureSpec& pic, int quality = 85);
// Writes the picture to path, creating folders; throws on failure.
void writeJpeg(const std::string& path, const PictureSpec& pic);

} // namespace orvessa::seed
