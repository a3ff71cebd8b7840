// Stand-ins for the map provider's two services, so a deployment and the tests need nothing
// outside. The conversion answers the provider's form: `message` is Base64 of a JSON text.

#include "routes/Routes.h"

#include "http/Context.h"
#include "store/Store.h"
#include "util/Base64.h"
#include "util/Geo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace orvessa::routes {

using nlohmann::json;

namespace {

// "121.52,31.30" -> the two numbers; nullopt unless exactly two finite numbers.
std::optional<std::pair<double, double>> numberPair(const std::string& text) {
    // The cap of 64 characters keeps an overlong value away from the copying and parsing below.
    if (text.empty() || text.size() > 64) return std::nullopt;
    auto comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    // Reads one half of the pair. The character check keeps out forms strtod itself would accept,
    // such as "1e5", "nan", hexadecimal or leading blanks. It also refuses a comma, so "1,2,3"
    // fails in its second half "2,3".
    auto number = [](const std::string& s) -> std::optional<double> {
        if (s.empty()) return std::nullopt;
        for (char c : s)
            if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) return std::nullopt;
        char* end = nullptr;
        double d = std::strtod(s.c_str(), &end);
        // strtod stops at the first character it can't use, so "1.2.3" or "1-2" passes the
        // character check but ends early and is refused here.
        if (end != s.c_str() + s.size() || !std::isfinite(d)) return std::nullopt;
        return d;
    };
    auto a = number(text.substr(0, comma));
    auto b = number(text.substr(comma + 1));
    if (!a || !b) return std::nullopt;
    return std::make_pair(*a, *b);
}

// Six decimals without trailing zeros, never an exponent.
std::string plain(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", d);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    // The loop stops at the point, so zeros of the whole part stay: "121.500000" becomes "121.5",
    // and "100.000000" becomes "100." and then "100".
    if (s.back() == '.') s.pop_back();
    return s;
}

} // namespace

// The geocoder's handler keeps a reference to the store, so the store must outlive the server's
// use of these routes.
void addLocationRoutes(http::Router& server, store::Store& store) {
    server.Get("/geoconv/v1/", [](const httplib::Request& req, httplib::Response& res) {
        auto pair = numberPair(req.get_param_value("coords"));
        util::LngLat p;
        if (pair) p = {pair->first, pair->second};
        // A missing pair short-circuits the test, so p is examined only once it has been filled.
        if (!pair || !util::validPosition(p)) {
            http::writeJson(res, {{"status", 1}, {"message", util::base64Encode(R"([{"error":1}])")}});
            return;
        }
        auto m = util::toMapCoordinates(p);
        // The JSON is put together as text so that both numbers keep the form plain() gives them.
        std::string text = R"([{"error":0,"x":)" + plain(m.lng) + R"(,"y":)" + plain(m.lat) + "}]";
        http::writeJson(res, {{"status", 0}, {"message", util::base64Encode(text)}});
    });

    server.Get("/geocoder/v2/", [&store](const httplib::Request& req, httplib::Response& res) {
        auto pair = numberPair(req.get_param_value("location"));
        util::LngLat map;
        if (pair) map = {pair->second, pair->first}; // latitude first
        if (!pair || !util::validPosition(map)) {
            http::writeJson(res, {{"status", 1}, {"message", "参数无效：location"}});
            return;
        }
        // The request is in map coordinates, so it is converted back before the catalogue is
        // searched; the answer below still returns the point as it was asked.
        auto place = store.catalogue.nearestPlace(util::fromMapCoordinates(map));
        if (!place) {
            http::writeJson(res, {{"status", 1}, {"message", "没有可用的城市"}});
            return;
        }
        std::string city = place->city + "市";
        http::writeJson(res,
                        {{"status", 0},
                         {"result",
                          {{"formatted_address", city + place->district},
                           {"addressComponent",
                            {{"city", city}, {"district", place->district}, {"street", ""}, {"cityId", place->cityId}}},
                           {"location", {{"lat", map.lat}, {"lng", map.lng}}}}}});
    });
}

} // namespace orvessa::routes
