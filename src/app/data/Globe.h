#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "display/Picture.h"

namespace app {

/// The run state, the settings, the gesture constants and the root event names that every part
/// of the application reads and writes directly. Nothing here survives the run; the settings
/// start from the defaults below (the local reference server) and may be replaced from the
/// command line before the root is created.
class Globe {
public:
    Globe() = delete;

    // ---- run state ----
    /// The logged-in user's record as the login answered it; null means nobody is logged in.
    static inline nlohmann::json USER_OBJ = nullptr;
    /// Whose record USER_OBJ is: "customer" or "technician" (the login answer's type).
    static inline std::string USER_TYPE;
    static inline std::string CUR_ACCOUNT;
    /// Kept in memory for this run only (the silent re-login); never logged or written.
    static inline std::string CUR_PASSWORD;
    static inline std::string CUR_CITY_ID;
    static inline std::string CUR_CITY;
    static inline std::vector<std::string> CITY_ARR;
    static inline std::vector<std::string> CITY_ID_ARR;
    static inline double LOC_X = 0;
    static inline double LOC_Y = 0;
    static inline double TEMP_X = 0;
    static inline double TEMP_Y = 0;
    static inline std::string LOCATION;
    static inline display::PicturePtr HEAD_BMD;
    static inline bool IOS = false;
    static inline double SCALE_NUM = 1;
    static inline unsigned SCREEN_HEIGHT = 0;
    static inline unsigned MOVE_NUM = 0;
    static inline bool first_Bol = true;

    // ---- settings (deployment choices) ----
    static inline std::string WEBSITE = "http://127.0.0.1:8080/massagist/";
    static inline std::string DEBUG_WEBSITE = "http://127.0.0.1:8080/massagist/";
    static inline bool formal_Bol = false;
    static inline double TWEEN_TIME = 0.5;
    static inline std::string HOTLINE = "400-820-6166";
    static inline std::string OPERATOR_MOBILE = "13900000000";
    static inline std::string WELCOME_COUPON_CODE = "518518";
    static inline std::string WECHAT_APP_ID = "wxorvessa0000demo";
    static inline std::string SHARE_LINK = "http://127.0.0.1:8080/massagist/share.html";
    static inline std::string GEOCONV_URL = "http://127.0.0.1:8080/geoconv/v1/";
    static inline std::string GEOCODER_URL = "http://127.0.0.1:8080/geocoder/v2/";

    /// True while someone is logged in (USER_OBJ holds a record).
    static bool loggedIn() { return USER_OBJ.is_object() && !USER_OBJ.empty(); }
    /// The base address every operation and picture path is appended to.
    static const std::string& baseAddress() { return formal_Bol ? WEBSITE : DEBUG_WEBSITE; }
    /// Points both base addresses and (unless given on their own) the two location services
    /// at one server, given as "http://host:port" with or without a trailing path.
    static void useServer(const std::string& serverUrl, bool keepGeoconv, bool keepGeocoder);
    /// Puts every run-state field back to its initial value (tests run many apps per process).
    static void resetRunState();

    // ---- gesture constants ----
    static constexpr unsigned MOUSE_NUM = 2;
    static constexpr int LEFT_NUM = 50;
    static constexpr int RIGHT_NUM = -50;

    // ---- root event names ----
    static constexpr const char* BACK_TOUCHED = "backTouched";
    static constexpr const char* LOGIN_COM = "loginCom";
    /// Anyone logged in, customer or technician (LOGIN_COM is the customer's alone).
    static constexpr const char* SESSION_START = "sessionStart";
    static constexpr const char* INFO_CHANGE_COM = "infoChangeCom";
    static constexpr const char* ORDER_REFRESH = "orderRefresh";
    static constexpr const char* PRO_REFRESH = "proRefresh";
    static constexpr const char* SER_REFRESH = "serRefresh";
    // The same string as SER_REFRESH on purpose: raising either wakes the listeners of both.
    static constexpr const char* HEAD_REFRESH = "serRefresh";
    static constexpr const char* HEAD_CLEAR = "serClear";
    static constexpr const char* ADDRESS_REFRESH = "addressRefresh";
    static constexpr const char* COUPON_REFRESH = "couponRefresh";
    static constexpr const char* CHECK_STATE = "checkState";
    static constexpr const char* TWO_ATT_COM = "twoAttCom";
    static constexpr const char* TWO_ATT_CAN = "twoAttCan";
    static constexpr const char* COL_START = "colStart";
    static constexpr const char* COL_SER_START = "colSerStart";
    static constexpr const char* COL_PRO_START = "colProStart";
    static constexpr const char* COL_END = "colEnd";

    // ---- text functions ----
    /// The text that Base64 `text` encodes, after removing its CR and LF characters. Text that
    /// is not valid Base64, or decodes to bytes that are not UTF-8, gives "".
    static std::string unCode(const std::string& text);
    /// `text` without its LF characters; CR stays, so CR LF becomes CR.
    static std::string unCode1(const std::string& text);
};

} // namespace app
