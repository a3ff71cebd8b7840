/*
 * Checks the chain from a position fix to a city name: a sensor or a fallback gives raw
 * coordinates, one web service converts them, and a second turns the converted pair into an
 * address. A scripted sensor and scripted HTTP answers play the outside world, and the fixture
 * collects the COMPLETE events in answers. The app has to be started first and the sensor
 * installed before lookup(), which starts the search. The last test feeds the text parser of the
 * conversion answer directly, without an app.
 */
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "ScriptedLocationSensor.h"
#include "app/AttView.h"
#include "app/location/BaiduLocationEvent.h"
#include "app/location/BaiduMapGetLocation.h"

using namespace app;
using Json = nlohmann::json;

namespace {

// Turns three bytes into four characters of six bits. One byte left over gives two characters and
// "==", two give three and "=".
std::string base64(const std::string& text) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < text.size(); i += 3) {
        // Without the casts a byte above 0x7F, as in UTF-8 text, could be negative and its sign
        // bits would overwrite the neighbouring bytes.
        unsigned v = (unsigned char)text[i] << 16 | (unsigned char)text[i + 1] << 8 | (unsigned char)text[i + 2];
        for (int k = 18; k >= 0; k -= 6) out += abc[(v >> k) & 63];
    }
    if (i < text.size()) {
        unsigned v = (unsigned char)text[i] << 16 | (i + 1 < text.size() ? (unsigned char)text[i + 1] << 8 : 0);
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += i + 1 < text.size() ? abc[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The converted coordinates travel as base64 text inside message, not as plain JSON, so the lookup
// has to decode them before it can search for x and y.
Json converted(const std::string& text) { return {{"status", 0}, {"message", base64(text)}}; }

Json geocoded(const std::string& city) {
    return {{"status", 0},
            {"result",
             {{"formatted_address", city + "杨浦区"},
              {"addressComponent", {{"city", city}}},
              {"location", {{"lat", 31.30498}, {"lng", 121.52634}}}}}};
}

class Location : public apptest::AppFixture {
protected:
    // The addresses are global, so they are replaced for one test and put back by the destructor.
    // They contain the words "geoconv" and "geocoder", under which the tests script their answers.
    Location() {
        Globe::GEOCONV_URL = "http://maps.test/geoconv";
        Globe::GEOCODER_URL = "http://maps.test/geocoder";
    }
    ~Location() override {
        Globe::GEOCONV_URL = conv_;
        Globe::GEOCODER_URL = coder_;
    }
    void useSensor(bool muted = false) {
        location = std::make_unique<support::ScriptedLocationSensor>(true, muted);
        // The services get a bare pointer; the fixture's location member keeps the sensor alive
        // for as long as the app may use it.
        services().location = location.get();
    }
    std::shared_ptr<BaiduMapGetLocation> lookup() {
        auto l = std::make_shared<BaiduMapGetLocation>();
        // The listener is attached before the start, so an answer that arrives during settle() is
        // recorded too. The caller gets the lookup back to ask whether it is still running.
        l->addListener(BaiduLocationEvent::COMPLETE,
                       [this](display::Event& e) { answers.push_back(static_cast<BaiduLocationEvent&>(e).location); });
        l->startLocation();
        settle();
        return l;
    }
    std::vector<Json> answers;

private:
    // These initialisers run before the constructor's body, so they hold the addresses as they
    // were before the test changed them.
    std::string conv_ = Globe::GEOCONV_URL, coder_ = Globe::GEOCODER_URL;
};

TEST_F(Location, WithoutASensorTheFallbackPositionIsConvertedAndGeocoded) {
    startApp();
    http->on("geoconv").json(converted(R"([{"error":0,"x":121.52634,"y":31.30498}])"));
    http->on("geocoder").json(geocoded("上海市"));
    auto l = lookup();
    EXPECT_EQ(toast(), "\r请打开定位服务！");
    auto conv = http->last("geoconv");
    ASSERT_TRUE(conv);
    EXPECT_EQ(conv->url, "http://maps.test/geoconv") << "the full address, not the base address";
    // The conversion takes longitude first, the geocoder below latitude first. LOC_X and LOC_Y
    // keep the raw fix, TEMP_X and TEMP_Y the converted one.
    EXPECT_EQ(conv->var("coords"), "121.515894,31.298978");
    EXPECT_DOUBLE_EQ(Globe::LOC_X, 121.515894);
    EXPECT_DOUBLE_EQ(Globe::LOC_Y, 31.298978);
    EXPECT_DOUBLE_EQ(Globe::TEMP_X, 121.52634);
    EXPECT_DOUBLE_EQ(Globe::TEMP_Y, 31.30498);
    auto coder = http->last("geocoder");
    ASSERT_TRUE(coder);
    EXPECT_EQ(coder->var("location"), "31.30498,121.52634") << "latitude first";
    EXPECT_EQ(coder->var("coord_type"), "bd09ll");
    EXPECT_EQ(coder->var("src"), "test");
    EXPECT_EQ(coder->var("output"), "json");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["result"]["addressComponent"]["city"], "上海市");
    EXPECT_EQ(Globe::LOCATION, "上海市杨浦区");
    EXPECT_FALSE(l->running());
}

TEST_F(Location, TakesOneFixFromTheSensor) {
    startApp();
    useSensor();
    // Holding the conversion's answer stops the lookup there, so the test sees just the request
    // that the fix caused.
    http->on("geoconv").hold();
    auto l = lookup();
    EXPECT_EQ(toast(), "");
    EXPECT_TRUE(location->started());
    EXPECT_EQ(location->interval(), 200);
    EXPECT_TRUE(http->requests().empty()) << "waits for the first update";
    ASSERT_TRUE(location->sendUpdate({121.4737, 31.2304}));
    settle();
    EXPECT_FALSE(location->started()) << "one fix per start";
    // The sensor has been stopped by the first fix, so a second update finds no taker and causes
    // no second conversion.
    EXPECT_FALSE(location->sendUpdate({1, 2}));
    EXPECT_EQ(http->last("geoconv")->var("coords"), "121.4737,31.2304");
    EXPECT_EQ(http->requestsFor("geoconv").size(), 1u);
}

TEST_F(Location, AMutedSensorWaitsForPermission) {
    startApp();
    useSensor(/*muted=*/true);
    http->on("geoconv").hold();
    auto l = lookup();
    EXPECT_EQ(toast(), "\r请打开定位服务！");
    EXPECT_FALSE(location->started());
    // Ten minutes pass without a start: it is the permission that sets the sensor going, not a
    // timer.
    advance(600000);
    EXPECT_FALSE(location->started());
    location->setMuted(false);
    settle();
    EXPECT_TRUE(location->started());
    location->sendUpdate({120.1551, 30.2741});
    settle();
    EXPECT_EQ(http->last("geoconv")->var("coords"), "120.1551,30.2741");
}

TEST_F(Location, ASensorWithoutAPositionFallsBackNoticingEachKindOnce) {
    using Kind = platform::LocationFailure::Kind;
    // notice says whether the toast is due. It is remembered by kind, so a refusal still speaks up
    // after noService has been announced, and noService stays quiet when it comes again.
    struct Step {
        Kind kind;
        bool notice;
    };
    // One run of the app: later lookups that fail the same way go on without a word.
    const Step steps[] = {
        {Kind::noService, true},  {Kind::noService, false}, {Kind::refused, true},
        {Kind::noService, false}, {Kind::refused, false},   {Kind::noBus, true},
    };
    startApp();
    useSensor();
    http->on("geoconv").hold();
    int n = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(n++);
        advance(AttView::HIDE_MS + 1000); // the last toast has gone
        http->clearRequests();
        // Zeroed so that the check at the end of the step proves that this lookup set the fallback
        // again.
        Globe::LOC_X = Globe::LOC_Y = 0;
        auto l = lookup();
        ASSERT_TRUE(location->started());
        EXPECT_TRUE(http->requests().empty()) << "waits for the sensor";
        ASSERT_TRUE(location->sendFailure({s.kind, "the service said no"}));
        settle();
        EXPECT_EQ(toast(), s.notice ? "\r请打开定位服务！" : "");
        auto conv = http->last("geoconv");
        ASSERT_TRUE(conv) << "goes on as without a sensor";
        EXPECT_EQ(conv->var("coords"), "121.515894,31.298978");
        EXPECT_TRUE(l->running()) << "the lookup goes on";
        EXPECT_FALSE(location->sendUpdate({1, 2})) << "a failure ends the start";
        EXPECT_DOUBLE_EQ(Globe::LOC_X, BaiduMapGetLocation::FALLBACK_X);
    }
}

TEST_F(Location, TimeOutsAndBadAnswersEndSilently) {
    struct Case {
        const char* what;
        std::function<void(support::ScriptedHttp&)> script;
        // True where the conversion succeeds, since the geocoder is asked with its result.
        bool geocoderAsked;
    };
    const Case cases[] = {
        {"conversion silent", [](auto& h) { h.on("geoconv").silence(); }, false},
        {"conversion fails", [](auto& h) { h.on("geoconv").fail(); }, false},
        {"conversion 500", [](auto& h) { h.on("geoconv").status(500); }, false},
        {"not JSON", [](auto& h) { h.on("geoconv").body("<html>"); }, false},
        {"no x marker", [](auto& h) { h.on("geoconv").json(converted(R"([{"error":0,"y":31.3}])")); }, false},
        {"no y end", [](auto& h) { h.on("geoconv").json(converted(R"([{"error":0,"x":121.5,"y":31.3])")); }, false},
        {"bad number", [](auto& h) { h.on("geoconv").json(converted(R"([{"x":abc,"y":31.3}])")); }, false},
        {"error answer", [](auto& h) { h.on("geoconv").json(converted(R"([{"error":1}])")); }, false},
        {"geocoder silent",
         [](auto& h) {
             h.on("geoconv").json(converted(R"([{"error":0,"x":121.5,"y":31.3}])"));
             h.on("geocoder").silence();
         },
         true},
        {"geocoder without result",
         [](auto& h) {
             h.on("geoconv").json(converted(R"([{"error":0,"x":121.5,"y":31.3}])"));
             h.on("geocoder").json({{"status", 1}, {"message", "参数无效"}});
         },
         true},
    };
    startApp();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one app, so a script or request left from the case before would blur
        // this one.
        http->clearScripts();
        http->clearRequests();
        answers.clear();
        // A value from before makes the clearing visible; an empty string at the start would prove
        // nothing.
        Globe::LOCATION = "earlier";
        c.script(*http);
        auto l = lookup();
        advance(BaiduMapGetLocation::TIME_LIMIT_MS - 1);
        // Read one millisecond before the limit, because at the limit the request is closed and
        // the count is 0 in any case.
        const bool waiting = http->waiting() > 0;
        advance(1);
        EXPECT_EQ(http->waiting(), 0) << "the request is closed at the time limit";
        EXPECT_FALSE(l->running());
        EXPECT_TRUE(answers.empty());
        EXPECT_EQ(Globe::LOCATION, "") << "cleared when the conversion started";
        EXPECT_EQ(http->last("geocoder").has_value(), c.geocoderAsked);
        if (std::string(c.what).find("silent") != std::string::npos) { EXPECT_TRUE(waiting) << "not before 60 s"; }
        // LOC_X is set from the raw fix before the conversion is asked, so a failure further on
        // does not undo it.
        EXPECT_DOUBLE_EQ(Globe::LOC_X, BaiduMapGetLocation::FALLBACK_X) << "the fix stays";
    }
}

TEST(LocationText, ConvertedMarkers) {
    struct Case {
        const char* text;
        std::optional<std::pair<double, double>> want;
    };
    // The parser looks for fixed markers rather than reading JSON, so x has to be followed by a
    // comma and y, and y by the closing brace. A missing comma is as unreadable as an empty text.
    const Case cases[] = {
        {R"([{"error":0,"x":121.52634,"y":31.30498}])", std::pair{121.52634, 31.30498}},
        {R"([{"x":-1.5,"y":2}])", std::pair{-1.5, 2.0}},
        {R"([{"y":3,"x":4,"z":5}])", std::nullopt}, // y's number runs into ",...": unreadable
        {R"([{"x":1 "y":2}])", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(BaiduMapGetLocation::parseConverted(c.text), c.want) << c.text;
}

} // namespace
