// Writes to a customer's account: registration and password reset (proven by the SMS code),
// profile, head photo, coupons by code, feedback; and a technician's reported position.

#include "routes/Routes.h"

#include "store/HeadPhotos.h"
#include "util/Secrets.h"
#include "wire/Limits.h"

namespace orvessa::routes {

namespace {

constexpr std::size_t kMaxPassword = 64;
constexpr std::size_t kMinPassword = 6;

std::string password(http::Context& c, const char* name) {
    std::string p = c.vars.text(name, kMaxPassword);
    if (c.vars.ok() && http::utf8Length(p) < kMinPassword) c.vars.fail("密码不可以少于6位");
    return p;
}

std::string code(http::Context& c) { return c.vars.text("code", 8); }

// Codes are four digits, so beside each code's own few tries, wrong codes are counted for the
// number and for the address they came from across codes, and stop both for a day.
constexpr const char* kCodeByNumber = "code-number";
constexpr const char* kCodeByAddress = "code-address";

bool codeTriesLeft(http::Context& c, const std::string& phone) {
    if (!c.store.throttles.locked(kCodeByNumber, phone) && !c.store.throttles.locked(kCodeByAddress, c.clientAddress()))
        return true;
    c.refuse("验证码错误次数过多，请24小时后再试");
    return false;
}

void countWrongCode(http::Context& c, const std::string& phone, const store::Error& e) {
    if (e.message != store::kWrongCode) return;
    const auto& s = c.settings;
    c.store.throttles.fail(kCodeByNumber, phone, {s.codeFailuresPerNumberDay, util::kDay, util::kDay});
    c.store.throttles.fail(kCodeByAddress, c.clientAddress(), {s.codeFailuresPerAddressDay, util::kDay, util::kDay});
}

void regist(http::Context& c) {
    store::Registration r;
    r.phone = c.vars.phone("phoneNum");
    std::string pw = password(c, "password");
    r.sex = c.vars.text("sex", 1);
    r.cityId = c.vars.cityId("cityId");
    r.invitedCode = c.vars.text("invitedCode", 32, false);
    r.code = code(c);
    if (c.vars.ok() && r.sex != "1" && r.sex != "2") c.vars.fail("请选择性别");
    if (!c.checked() || !codeTriesLeft(c, r.phone)) return;
    if (c.store.accounts.phoneInUse(r.phone)) return c.refuse("该手机号已注册");
    // No code waiting means no account can come of this; refuse before the costly hash.
    if (!c.store.sms.codeWaiting(r.phone, "regist")) return c.refuse("验证码已失效，请重新获取");
    r.passwordHash = util::hashPassword(pw, c.settings.passwordCost);
    auto done = c.store.writes.regist(r);
    if (!done.ok()) {
        countWrongCode(c, r.phone, done.error());
        return c.refuse(done.error());
    }
    c.answer();
}

void forgetPassword(http::Context& c) {
    std::string phone = c.vars.phone("phoneNum");
    std::string pw = password(c, "newPassword");
    std::string typed = code(c);
    if (!c.checked() || !codeTriesLeft(c, phone)) return;
    if (!c.store.accounts.phoneInUse(phone)) return c.refuse("该手机号尚未注册");
    if (!c.store.sms.codeWaiting(phone, "reset")) return c.refuse("验证码已失效，请重新获取");
    auto done = c.store.writes.resetPassword(phone, util::hashPassword(pw, c.settings.passwordCost), typed);
    if (!done.ok()) {
        countWrongCode(c, phone, done.error());
        return c.refuse(done.error());
    }
    // Whoever knew the old password is logged out everywhere.
    c.store.sessions.removeAllOf(*done);
    c.answer();
}

void personalSetting(http::Context& c) {
    auto id = c.vars.id("id");
    std::string name = c.vars.text("name", wire::kMaxNameChars, false);
    std::string sex = c.vars.text("sex", 2, false);
    std::string cityId = c.vars.cityId("cityId");
    if (c.vars.ok() && sex != "男" && sex != "女" && sex != "1" && sex != "2" && !sex.empty())
        c.vars.fail("参数无效：sex");
    if (!c.checked() || !c.asCustomer(id)) return;
    // An empty name, or one of blanks only, clears it, so the phone number is shown again
    // instead of an empty line.
    std::optional<std::string> shown;
    if (!http::onlyBlanks(name)) shown = name;
    auto done = c.store.writes.personalSetting(id, shown, sex, cityId);
    if (!done.ok()) return c.refuse(done.error());
    c.answer();
}

void uploadImg(http::Context& c) {
    auto id = c.vars.id("id");
    if (!c.checked() || !c.asCustomer(id)) return;
    store::HeadPhotos photos(c.store.writes, c.settings.mediaDir);
    auto saved = photos.save(id, c.req.body, {c.settings.maxPhotoBytes, c.settings.maxPhotoPixels});
    if (!saved.ok()) return c.refuse(saved.error());
    c.answer({{"photo", *saved}});
}

} // namespace

void addAccountRoutes(http::Api& api) {
    api.get("customer_regist", regist);
    api.get("customer_forgetPassword", forgetPassword);
    api.get("customer_personalSetting", personalSetting);
    api.post("customer_uploadImg", uploadImg);

    api.get("customer_addCoupons", [](http::Context& c) {
        auto id = c.vars.id("id");
        std::string code = c.vars.text("couponsCode", 32);
        if (!c.checked() || !c.asCustomer(id)) return;
        // Six-digit codes could otherwise be tried one after another until one fits.
        std::string subject = std::to_string(id);
        if (c.store.throttles.locked("coupon-code", subject)) return c.refuse("优惠码错误次数过多，请一小时后再试");
        auto added = c.store.writes.addCouponByCode(id, code);
        if (!added.ok() && added.error().kind == store::Refusal::missing)
            c.store.throttles.fail("coupon-code", subject,
                                   {c.settings.couponFailuresPerHour, util::kHour, util::kHour});
        if (!added.ok()) return c.refuse(added.error());
        c.answer();
    });

    api.get("feedbackInfo_add", [](http::Context& c) {
        auto cId = c.vars.id("cId");
        std::string text = c.vars.text("feedbackInfo", 500);
        if (!c.checked() || !c.asCustomer(cId)) return;
        c.store.writes.addFeedback(cId, text);
        c.answer();
    });

    api.get("technician_update", [](http::Context& c) {
        auto id = c.vars.id("id");
        auto map = c.vars.position();
        if (c.vars.ok() && (!c.vars.has("longitude") || !c.vars.has("latitude"))) c.vars.fail("缺少参数：位置");
        if (!c.checked() || !c.asTechnician(id)) return;
        // The app reports the geocoder's coordinates; positions are kept as the sensor gives
        // them, so distances to customers compare like with like.
        auto sensor = util::fromMapCoordinates(map);
        // 0,0 is what a phone sends before it knows where it is.
        if ((map.lng == 0 && map.lat == 0) || !util::validPosition(sensor)) return c.refuse("位置无效");
        c.store.writes.setTechnicianPosition(id, sensor);
        c.answer();
    });
}

} // namespace orvessa::routes
