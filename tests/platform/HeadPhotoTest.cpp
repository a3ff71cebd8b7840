// Head photos: the middle square at 100 x 100, turned upright by the EXIF orientation, and
// the JPEG it is uploaded as.
#include <gtest/gtest.h>

#include "platform/HeadPhoto.h"
#include "platform/JpegEncoder.h"
#include "platform/PictureDecoder.h"

namespace {

using display::Picture;

constexpr std::uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF;

/// Three bands across the longer side: the first and last quarter red and blue, the middle half
/// green, so the middle square of it is green through and through.
std::shared_ptr<Picture> bands(int w, int h) {
    auto p = Picture::make(w, h);
    const bool tall = h > w;
    const int length = tall ? h : w;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int at = tall ? y : x;
            p->pixels[static_cast<std::size_t>(y) * w + x] = at < length / 4        ? RED
                                                             : at >= length * 3 / 4 ? BLUE
                                                                                    : GREEN;
        }
    return p;
}

int channelGap(std::uint32_t a, std::uint32_t b) {
    int gap = 0;
    for (int shift : {0, 8, 16, 24})
        gap = std::max(gap, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return gap;
}

TEST(HeadPhoto, MiddleSquareFittedToTheShorterSide) {
    struct Case {
        int w, h;
        std::uint32_t everywhere;
    };
    // 300 x 600: rows 50 to 150 of the 100 x 200 copy; 800 x 400: columns 50 to 150 of 200 x 100;
    // a small square is enlarged.
    const Case cases[] = {{300, 600, GREEN}, {800, 400, GREEN}, {4000, 2000, GREEN}, {50, 50, RED}, {100, 100, RED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto source = c.w == c.h ? Picture::make(c.w, c.h, RED) : bands(c.w, c.h);
        auto head = platform::centreSquare(*source, 100);
        ASSERT_EQ(head->width, 100);
        ASSERT_EQ(head->height, 100);
        for (int y = 0; y < 100; y += 9)
            for (int x = 0; x < 100; x += 9) ASSERT_EQ(head->at(x, y), c.everywhere) << x << "," << y;
    }
    // A transparent picture lies on white.
    auto clear = platform::centreSquare(*Picture::make(10, 10, 0x00000000), 100);
    EXPECT_EQ(clear->at(50, 50), WHITE);
}

TEST(HeadPhoto, OrientationsTurnThePictureUpright) {
    // 2 x 3, every pixel its own: p(x, y) = 0xFF000000 | (y * 2 + x).
    auto source = Picture::make(2, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) source->pixels[y * 2 + x] = 0xFF000000u | static_cast<std::uint32_t>(y * 2 + x);
    struct Case {
        int orientation, w, h;
        std::vector<int> pixels; // row by row, as indices into the source
    };
    const Case cases[] = {
        {1, 2, 3, {0, 1, 2, 3, 4, 5}}, {2, 2, 3, {1, 0, 3, 2, 5, 4}}, {3, 2, 3, {5, 4, 3, 2, 1, 0}},
        {4, 2, 3, {4, 5, 2, 3, 0, 1}}, {5, 3, 2, {0, 2, 4, 1, 3, 5}}, {6, 3, 2, {4, 2, 0, 5, 3, 1}},
        {7, 3, 2, {5, 3, 1, 4, 2, 0}}, {8, 3, 2, {1, 3, 5, 0, 2, 4}}, {9, 2, 3, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        auto out = platform::orient(source, c.orientation);
        ASSERT_EQ(out->width, c.w);
        ASSERT_EQ(out->height, c.h);
        std::vector<int> got;
        for (auto p : out->pixels) got.push_back(static_cast<int>(p & 0xFFFFFF));
        EXPECT_EQ(got, c.pixels);
    }
}

/// `jpeg` with an Exif block declaring `orientation`, in either byte order.
platform::Bytes withExif(const platform::Bytes& jpeg, int orientation, bool bigEndian) {
    auto u16 = [&](std::vector<std::uint8_t>& out, int v) {
        if (bigEndian) {
            out.push_back(static_cast<std::uint8_t>(v >> 8));
            out.push_back(static_cast<std::uint8_t>(v));
        } else {
            out.push_back(static_cast<std::uint8_t>(v));
            out.push_back(static_cast<std::uint8_t>(v >> 8));
        }
    };
    std::vector<std::uint8_t> tiff = {static_cast<std::uint8_t>(bigEndian ? 'M' : 'I'),
                                      static_cast<std::uint8_t>(bigEndian ? 'M' : 'I')};
    u16(tiff, 42);
    u16(tiff, bigEndian ? 0 : 8);
    u16(tiff, bigEndian ? 8 : 0); // the first directory at 8
    u16(tiff, 2);                 // two entries: another tag first
    for (int tag : {0x010F, 0x0112}) {
        u16(tiff, tag);
        u16(tiff, 3); // SHORT
        u16(tiff, bigEndian ? 0 : 1);
        u16(tiff, bigEndian ? 1 : 0);
        u16(tiff, tag == 0x0112 ? orientation : 7);
        u16(tiff, 0);
    }
    std::vector<std::uint8_t> app1 = {0xFF, 0xE1};
    const std::size_t length = 2 + 6 + tiff.size();
    app1.push_back(static_cast<std::uint8_t>(length >> 8));
    app1.push_back(static_cast<std::uint8_t>(length));
    for (char c : {'E', 'x', 'i', 'f', '\0', '\0'}) app1.push_back(static_cast<std::uint8_t>(c));
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    platform::Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), app1.begin(), app1.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

TEST(HeadPhoto, ReadsTheExifOrientation) {
    const auto jpeg = *platform::encodeJpeg(*Picture::make(8, 8, RED), 90);
    EXPECT_EQ(platform::exifOrientation(jpeg), 1);
    for (bool big : {false, true})
        for (int o : {1, 3, 6, 8}) {
            SCOPED_TRACE(std::to_string(o) + (big ? " big-endian" : " little-endian"));
            const auto tagged = withExif(jpeg, o, big);
            EXPECT_EQ(platform::exifOrientation(tagged), o);
            EXPECT_TRUE(platform::decodePicture(tagged)) << "still a JPEG";
        }
    // Cut short anywhere inside the block, it declares nothing and reads nothing beyond.
    const auto tagged = withExif(jpeg, 6, false);
    const std::size_t blockEnd = 2 + tagged.size() - jpeg.size();
    for (std::size_t cut = 0; cut < blockEnd; ++cut)
        EXPECT_EQ(platform::exifOrientation(std::span(tagged).first(cut)), 1) << cut;
    EXPECT_EQ(platform::exifOrientation(withExif(jpeg, 0, false)), 1) << "no orientation 0";
    EXPECT_EQ(platform::exifOrientation(withExif(jpeg, 9, true)), 1) << "nor 9";
}

// A 300 x 600 photo, red above and blue below: its head is the middle square, red over blue;
// declared as turned a quarter (6), the upright photo is 600 x 300 with blue at the left.
TEST(HeadPhoto, A300By600PhotoBecomesA100By100Jpeg) {
    auto photo = Picture::make(300, 600, RED);
    for (int y = 300; y < 600; ++y)
        for (int x = 0; x < 300; ++x) photo->pixels[static_cast<std::size_t>(y) * 300 + x] = BLUE;
    const auto jpeg = *platform::encodeJpeg(*photo, 90);
    struct Case {
        int orientation;
        std::uint32_t topLeft, bottomRight;
    };
    for (const Case& c : {Case{1, RED, BLUE}, Case{6, BLUE, RED}}) {
        SCOPED_TRACE(c.orientation);
        auto head = platform::headPhoto(c.orientation == 1 ? jpeg : withExif(jpeg, 6, true), 100);
        ASSERT_TRUE(head);
        ASSERT_EQ((*head)->width, 100);
        ASSERT_EQ((*head)->height, 100);
        EXPECT_LE(channelGap((*head)->at(10, 10), c.topLeft), 24);
        EXPECT_LE(channelGap((*head)->at(90, 90), c.bottomRight), 24);
        auto encoded = platform::encodeJpeg(**head, 90);
        ASSERT_TRUE(encoded);
        EXPECT_EQ((*encoded)[0], 0xFF);
        EXPECT_EQ((*encoded)[1], 0xD8);
        auto back = platform::decodePicture(*encoded);
        ASSERT_TRUE(back);
        EXPECT_EQ((*back)->width, 100);
        EXPECT_EQ((*back)->height, 100);
    }
    EXPECT_FALSE(platform::headPhoto(platform::Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 1, 2}, 100)) << "no picture";
    EXPECT_FALSE(platform::headPhoto(platform::Bytes{}, 100));
}

} // namespace
