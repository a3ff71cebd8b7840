/*
 * Pins down how Globe decodes text, how its two refresh events share a name, and how its service
 * addresses move to another server. The decoder tests feed fixed strings and compare whole
 * results, with an empty string standing for refused input. The addresses are static and outlive a
 * test, so the last test saves them first and puts them back at the end.
 */
#include "app/data/Globe.h"

#include <gtest/gtest.h>

#include "app/data/Base64.h"
#include "display/EventDispatcher.h"

using app::Globe;

TEST(Globe, UnCodeIgnoresEveryKindOfLineBreak) {
    const std::string plain = "[{\"error\":0,\"x\":121.52,\"y\":31.30}]";
    const std::string b64 = app::base64Encode(plain);
    ASSERT_GT(b64.size(), 20u);
    // Breaks go in after characters 10 and 17. Neither is a multiple of four, so both fall inside
    // a base64 group and must be dropped before the groups are formed.
    const auto cut = [&](const std::string& br) {
        return b64.substr(0, 10) + br + b64.substr(10, 7) + br + b64.substr(17);
    };
    for (const std::string br : {"", "\r\n", "\n", "\r"})
        EXPECT_EQ(Globe::unCode(cut(br)), plain) << "break " << br.size();
}

TEST(Globe, UnCodeOfBadInputIsEmpty) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"5LiK5rW3", "上海"},
        {"abc", ""},          // not a multiple of four
        {"ab=c", ""},         // padding before data
        {"a!bc", ""},         // outside the alphabet
        {"/w==", ""},         // decodes to 0xFF: not UTF-8
        {"wq8=", "\xC2\xAF"}, // a two-byte character is fine
        {"wIA=", ""},         // an overlong form of NUL
    };
    for (const auto& c : cases) EXPECT_EQ(Globe::unCode(c.in), c.out) << c.in;
}

TEST(Globe, UnCode1DropsLineFeedsOnly) {
    // The carriage return stays here, whereas unCode skips it as well.
    EXPECT_EQ(Globe::unCode1("a\r\nb"), "a\rb");
    EXPECT_EQ(Globe::unCode1("\n\nx\n"), "x");
    EXPECT_EQ(Globe::unCode1(""), "");
}

TEST(Globe, HeadAndSerRefreshShareOneName) {
    // Raising either refresh wakes the listeners of both.
    display::EventDispatcher pages;
    int head = 0, ser = 0;
    // Both subscriptions are kept in variables because dropping one removes its listener, which
    // would leave its count at 0.
    auto onHead = pages.listen(Globe::HEAD_REFRESH, [&](display::Event&) { ++head; });
    auto onSer = pages.listen(Globe::SER_REFRESH, [&](display::Event&) { ++ser; });
    display::Event headRefresh(Globe::HEAD_REFRESH);
    pages.notify(headRefresh);
    EXPECT_EQ(head, 1);
    EXPECT_EQ(ser, 1) << "a head refresh wakes the service refresh's listeners";
    display::Event serRefresh(Globe::SER_REFRESH);
    pages.notify(serRefresh);
    EXPECT_EQ(head, 2) << "a service refresh wakes the head refresh's listeners";
    EXPECT_EQ(ser, 2);
}

TEST(Globe, UseServerPointsEveryAddressAtIt) {
    // The tuple holds copies, and the std::tie at the end must name the fields in this same order.
    // The checks between are EXPECT, so a failed one still reaches the restore.
    const auto saved = std::tuple{Globe::WEBSITE, Globe::DEBUG_WEBSITE, Globe::GEOCONV_URL, Globe::GEOCODER_URL};
    Globe::useServer("http://10.0.0.5:9000/anything/", false, true);
    EXPECT_EQ(Globe::WEBSITE, "http://10.0.0.5:9000/massagist/");
    EXPECT_EQ(Globe::baseAddress(), "http://10.0.0.5:9000/massagist/");
    EXPECT_EQ(Globe::GEOCONV_URL, "http://10.0.0.5:9000/geoconv/v1/");
    EXPECT_EQ(Globe::GEOCODER_URL, std::get<3>(saved)); // kept: set on its own
    std::tie(Globe::WEBSITE, Globe::DEBUG_WEBSITE, Globe::GEOCONV_URL, Globe::GEOCODER_URL) = saved;
}
