/*
 * Points the app at a server, clears the state of a run and cleans encoded text. useServer writes
 * only settings and resetRunState only run state, so neither undoes the other; the text functions
 * touch no field.
 */
#include "app/data/Globe.h"

#include <algorithm>

#include "app/data/Base64.h"

namespace app {

void Globe::useServer(const std::string& serverUrl, bool keepGeoconv, bool keepGeocoder) {
    std::string root = serverUrl;
    // Accept "http://host:port", "http://host:port/" and "http://host:port/massagist/".
    const auto scheme = root.find("://");
    const auto pathStart = root.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (pathStart != std::string::npos) root.erase(pathStart);
    // Both are set, so baseAddress gives the same address whatever formal_Bol holds.
    WEBSITE = DEBUG_WEBSITE = root + "/massagist/";
    if (!keepGeoconv) GEOCONV_URL = root + "/geoconv/v1/";
    if (!keepGeocoder) GEOCODER_URL = root + "/geocoder/v2/";
    SHARE_LINK = root + "/massagist/share.html";
}

void Globe::resetRunState() {
    USER_OBJ = nullptr;
    USER_TYPE.clear();
    CUR_ACCOUNT.clear();
    CUR_PASSWORD.clear();
    CUR_CITY_ID.clear();
    CUR_CITY.clear();
    CITY_ARR.clear();
    CITY_ID_ARR.clear();
    LOC_X = LOC_Y = TEMP_X = TEMP_Y = 0;
    LOCATION.clear();
    HEAD_BMD.reset();
    IOS = false;
    SCALE_NUM = 1;
    SCREEN_HEIGHT = 0;
    MOVE_NUM = 0;
    first_Bol = true;
}

std::string Globe::unCode(const std::string& text) {
    if (text.empty()) return text;
    std::string compact;
    compact.reserve(text.size());
    // base64Decode refuses line breaks, so wrapped text must lose them first.
    std::copy_if(text.begin(), text.end(), std::back_inserter(compact), [](char c) { return c != '\n' && c != '\r'; });
    auto decoded = base64Decode(compact);
    if (!decoded || !isValidUtf8(*decoded)) return {};
    return *decoded;
}

std::string Globe::unCode1(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(out), [](char c) { return c != '\n'; });
    return out;
}

} // namespace app
