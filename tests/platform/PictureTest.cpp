/*
 * Checks picture decoding, JPEG encoding and packaged file reads against bytes and files built on
 * the spot. Fixture PNGs or encoder output go through decodePicture, and the resulting pixels are
 * read as 0xAARRGGBB words. Bad input has to come back as an empty optional. The asynchronous
 * encoder and decoder hand their results to a QueuedDispatcher, so a callback is expected no
 * earlier than runUntilIdle, which the test calls itself.
 */
#include "PictureFixtures.h"

#include "platform/Files.h"
#include "platform/JpegEncoder.h"
#include "platform/PictureDecoder.h"
#include "platform/QueuedDispatcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace platform;

namespace {

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(PictureDecode, PngBecomesPremultipliedArgb) {
    // Opaque red, half-transparent white, fully transparent blue.
    Bytes png = fixtures::png(3, 1, {255, 0, 0, 255, 255, 255, 255, 128, 0, 0, 255, 0});
    auto picture = decodePicture(png);
    ASSERT_TRUE(picture);
    ASSERT_EQ((*picture)->width, 3);
    ASSERT_EQ((*picture)->height, 1);
    EXPECT_EQ((*picture)->at(0, 0), 0xFFFF0000u);
    // Each colour channel is scaled by alpha: 255 * 128 / 255 = 128, or 0x80, the same as the
    // alpha byte.
    EXPECT_EQ((*picture)->at(1, 0), 0x80808080u);
    EXPECT_EQ((*picture)->at(2, 0), 0x00000000u);
}

TEST(PictureDecode, SizeIsCheckedFromTheHeaderBeforeDecoding) {
    auto row = [](int w, int h) { return fixtures::png(w, h, std::vector<std::uint8_t>(size_t(w) * h * 4, 200)); };
    struct Case {
        const char* name;
        Bytes bytes;
        bool accepted;
    };
    const Case cases[] = {
        {"4096 wide", row(4096, 1), true},
        {"4097 wide", row(4097, 1), false},
        {"4097 high", row(1, 4097), false},
        {"small file claiming 30000 x 30000", fixtures::withClaimedSize(row(2, 2), 30000, 30000), false},
        {"garbage", bytesOf("<html>not a picture</html>"), false},
        {"empty", {}, false},
        {"truncated PNG",
         [&] {
             Bytes b = row(64, 64);
             // The signature and header chunk take 8 + 25 = 33 bytes, so a cut at 60 leaves a
             // readable 64 x 64 size and breaks off inside the pixel data. The refusal therefore
             // has to come from decoding, not from the size check.
             b.resize(60);
             return b;
         }(),
         false},
        // An empty first data chunk, as the fuzzer wrote it.
        {"PNG whose first IDAT is empty",
         [] {
             const unsigned char b[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                                        0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01,
                                        0x02, 0x00, 0x00, 0x00, 0x01, 0xd8, 0x4c, 0x10, 0xee, 0x00, 0x00, 0x00,
                                        0x00, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0xf0, 0xc3, 0x00, 0x00, 0x00,
                                        0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
             return Bytes(std::begin(b), std::end(b));
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodePicture(c.bytes).has_value(), c.accepted);
    }
}

TEST(JpegEncode, WhiteThumbnailRoundTrips) {
    QueuedDispatcher dispatcher;
    JpegEncoder encoder(dispatcher);
    auto white = display::Picture::make(120, 120, 0xFFFFFFFF);
    std::optional<Bytes> jpeg;
    // Stays true until encode has returned, so a callback run from inside that call fails the
    // check in the lambda.
    bool inCall = true;
    encoder.encode(white, 80, [&](std::optional<Bytes> bytes) {
        EXPECT_FALSE(inCall);
        jpeg = std::move(bytes);
    });
    inCall = false;
    ASSERT_TRUE(dispatcher.runUntilIdle());
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(*jpeg, encodeJpeg(*white, 80)); // the worker produces what the sync form does
    ASSERT_GE(jpeg->size(), 4u);
    EXPECT_EQ((*jpeg)[0], 0xFF);
    EXPECT_EQ((*jpeg)[1], 0xD8);

    auto decoded = decodePicture(*jpeg);
    ASSERT_TRUE(decoded);
    EXPECT_EQ((*decoded)->width, 120);
    EXPECT_EQ((*decoded)->height, 120);
    // JPEG is lossy, so white may come back slightly darker: 250 is the lowest value accepted for
    // blue, green and red (shifts 0, 8, 16). ASSERT ends the test at the first bad pixel instead
    // of reporting up to 14400.
    for (std::uint32_t px : (*decoded)->pixels) {
        ASSERT_EQ(px >> 24, 0xFFu);
        for (int shift : {0, 8, 16}) ASSERT_GE((px >> shift) & 0xFF, 250u);
    }
}

TEST(JpegEncode, ColoursKeepTheirChannels) {
    // Catches a swapped byte order: pure red must not come back blue.
    auto red = display::Picture::make(16, 16, 0xFFFF0000);
    auto decoded = decodePicture(encodeJpeg(*red, 95).value());
    ASSERT_TRUE(decoded);
    std::uint32_t px = (*decoded)->at(8, 8);
    EXPECT_GE((px >> 16) & 0xFF, 240u);
    EXPECT_LE(px & 0xFF, 15u);
    EXPECT_EQ(px >> 24, 0xFFu) << "a JPEG is opaque";
    // A default-made picture has no pixels to encode, and the answer is an empty optional.
    EXPECT_FALSE(encodeJpeg(display::Picture{}, 80));
}

TEST(PictureDecoderAsync, DeliversLaterAndDropsResultsOfADestroyedDecoder) {
    QueuedDispatcher dispatcher;
    std::vector<std::optional<display::PicturePtr>> results;
    {
        PictureDecoder decoder(dispatcher);
        decoder.decode(fixtures::png(2, 2, std::vector<std::uint8_t>(16, 255)),
                       [&](auto r) { results.push_back(std::move(r)); });
        decoder.decode(bytesOf("junk"), [&](auto r) { results.push_back(std::move(r)); });
        EXPECT_TRUE(results.empty());
        ASSERT_TRUE(dispatcher.runUntilIdle());
        ASSERT_EQ(results.size(), 2u);
        // Results arrive in the order of the requests, and a failed decode still calls back, with
        // an empty optional.
        EXPECT_TRUE(results[0]);
        EXPECT_FALSE(results[1]);

        decoder.decode(bytesOf("junk"), [&](auto r) { results.push_back(std::move(r)); });
    } // destroyed before its last result was delivered
    // The dispatcher and results outlive the decoder, so work still queued can run here; the count
    // staying at 2 shows that the third callback was dropped.
    EXPECT_TRUE(dispatcher.runUntilIdle());
    EXPECT_EQ(results.size(), 2u);
}

TEST(PackagedFiles, ReadRelativeToTheAssetRootOnly) {
    auto root = std::filesystem::path(::testing::TempDir()) / "orvessa-assets";
    ASSERT_TRUE(writeFileAtomically(root / "com/pics/share.jpg", bytesOf("jpg")));
    EXPECT_EQ(readPackagedFile(root, "com/pics/share.jpg"), bytesOf("jpg"));
    EXPECT_FALSE(readPackagedFile(root, "com/pics/missing.jpg"));
    // This path leads back to the file just written, so it is refused for leaving the root, not
    // because nothing is there.
    EXPECT_FALSE(readPackagedFile(root, "../orvessa-assets/com/pics/share.jpg"));
    // Joining an absolute path to root with the / operator would discard root and reach the
    // existing file, so absolute names need their own refusal.
    EXPECT_FALSE(readPackagedFile(root, (root / "com/pics/share.jpg").string()));
    EXPECT_FALSE(readPackagedFile(root, "com/pics")); // a folder is not a file
    std::filesystem::remove_all(root);
}

} // namespace
