// The two location stand-ins, read the way the app reads them.

#include "TestServer.h"

#include "util/Base64.h"

namespace orvessa::testing {
namespace {

// Sends a point through the conversion service, decodes its base64 message, cuts out x and y as
// the app does and hands them to the geocoder, which must name the district. Bad input must yield
// text without the markers that the app's reading looks for. The server's own encoder is checked
// apart, against fixed pairs.
class Location : public ServerSuite {};

// Gathers six bits per character and writes a byte once eight are there. Padding is outside the
// alphabet and skipped: "Zg==" gives 12 bits, one byte "f" and four bits dropped.
std::string decodeBase64(const std::string& in) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int bits = 0, value = 0;
    for (char c : in) {
        auto pos = alphabet.find(c);
        if (pos == std::string::npos) continue;
        value = value << 6 | static_cast<int>(pos);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(value >> bits & 0xFF);
        }
    }
    return out;
}

// The app's reading: after `x":` up to the next comma, after `y":` up to "}]".
std::pair<double, double> readLikeTheApp(const std::string& t) {
    auto x = t.find("x\":") + 3;
    auto y = t.find("y\":") + 3;
    return {std::stod(t.substr(x, t.find(',', x) - x)), std::stod(t.substr(y, t.find("}]", y) - y))};
}

TEST_F(Location, ConversionThenGeocodingFindsTheNearestServedDistrict) {
    auto conv = server().getPath("/geoconv/v1/?coords=121.515894,31.298978");
    ASSERT_TRUE(conv.body["message"].is_string()) << conv.raw;
    std::string text = decodeBase64(conv.body["message"]);
    EXPECT_TRUE(text.starts_with("[{\"error\":0,\"x\":")) << text;
    auto [x, y] = readLikeTheApp(text);
    // The expected point is 121.526944, 31.302728.
    EXPECT_NEAR(x, 121.515894 + 0.01105, 1e-6);
    EXPECT_NEAR(y, 31.298978 + 0.00375, 1e-6);

    // Latitude goes first here, though the conversion took longitude first. std::to_string keeps
    // six decimals, which the 1e-6 tolerance below allows for.
    auto geo = server().getPath("/geocoder/v2/?location=" + std::to_string(y) + "," + std::to_string(x) +
                                "&coord_type=bd09ll&src=test&output=json");
    ASSERT_EQ(geo.body["status"], 0) << geo.raw;
    auto& r = geo.body["result"];
    EXPECT_EQ(r["addressComponent"]["city"], "上海市");
    EXPECT_EQ(r["addressComponent"]["district"], "杨浦区");
    EXPECT_EQ(r["formatted_address"], "上海市杨浦区");
    EXPECT_NEAR(r["location"]["lat"].get<double>(), y, 1e-6);
    EXPECT_NEAR(r["location"]["lng"].get<double>(), x, 1e-6);
}

TEST_F(Location, BadInputGivesAnAnswerWithoutTheMarkers) {
    for (const char* q :
         {"/geoconv/v1/", "/geoconv/v1/?coords=abc", "/geoconv/v1/?coords=500,1", "/geoconv/v1/?coords=1,2,3"}) {
        auto a = server().getPath(q);
        EXPECT_EQ(a.status, 200) << q;
        std::string text = decodeBase64(a.body.value("message", ""));
        EXPECT_EQ(text.find("x\":"), std::string::npos) << q << " -> " << text;
    }
    // Number parsers such as std::stod accept "nan", so it needs refusing as well as plain
    // garbage.
    auto g = server().getPath("/geocoder/v2/?location=nan,nan");
    EXPECT_EQ(g.body["status"], 1);
    EXPECT_FALSE(g.body.contains("result"));
}

TEST(Base64, StandardAlphabetWithPadding) {
    // Covers each padding length: two signs, one and none.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"[{\"x\":1}]", "W3sieCI6MX1d"}};
    for (auto& c : cases) EXPECT_EQ(util::base64Encode(c.in), c.out) << c.in;
}

} // namespace
} // namespace orvessa::testing
