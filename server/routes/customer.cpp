#include "routes/Routes.h"

#include "util/Secrets.h"

namespace orvessa::routes {

using nlohmann::json;

namespace {

constexpr std::size_t kMaxPassword = 64;
// Wrong passwords lock a number only for the address they came from, so nobody can lock its
// owner out; from many addresses at once the number is slowed down instead (kByNumber), and one
// address guessing across numbers is locked (kByAddress).
constexpr const char* kByPair = "login-pair";
constexpr const char* kByNumber = "login-number";
constexpr const char* kByAddress = "login-address";
// Every look-up of whether a number is registered counts for its address, so nobody walks
// through the numbers to find the registered ones.
constexpr const char* kLookUps = "phone-lookup";
constexpr util::CivilSeconds kLongestPause = 60;

void login(http::Context& c) {
    std::string phone = c.vars.phone("phoneNum");
    std::string password = c.vars.text("password", kMaxPassword);
    if (!c.checked()) return;
    const std::string from = c.clientAddress();
    const std::string pair = phone + " " + from;
    const auto& s = c.settings;
    // Checked before the costly hash: a locked number or address costs nothing more.
    if (c.store.throttles.locked(kByPair, pair) || c.store.throttles.locked(kByAddress, from))
        return c.refuse("密码错误次数过多，请" + std::to_string(s.loginWindow / util::kMinute) + "分钟后再试");
    if (auto wait = c.store.throttles.lockedFor(kByNumber, phone))
        return c.refuse("登录尝试过于频繁，请" + std::to_string(wait) + "秒后再试");
    auto found = c.store.accounts.findLogin(phone);
    // One cause for an unknown number and a wrong password, and the same hashing work for both,
    // so neither the answer nor its time tells which.
    const bool known = found && !found->passwordHash.empty();
    if (!known) util::verifyAgainstNoOne(password, s.passwordCost);
    if (!known || !util::verifyPassword(found->passwordHash, password)) {
        c.store.throttles.fail(kByPair, pair, {s.loginFailuresPerNumber, s.loginWindow, s.loginWindow});
        c.store.throttles.fail(kByNumber, phone, {s.loginSlowAfter, s.loginWindow, kLongestPause, true});
        c.store.throttles.fail(kByAddress, from, {s.loginFailuresPerAddress, s.loginWindow, s.loginWindow});
        return c.refuse("手机号或密码错误");
    }
    c.store.throttles.clear(kByPair, pair);
    c.store.throttles.clear(kByNumber, phone);
    auto record = found->user.role == store::Role::customer ? c.store.customers.record(found->user.id)
                                                            : c.store.technicians.record(found->user.id);
    if (!record) return c.refuse("手机号或密码错误");
    c.startSession(found->user);
    const char* type = store::roleName(found->user.role);
    c.answer({{"type", type}, {type, *record}});
}

} // namespace

void addCustomerRoutes(http::Api& api) {
    api.get("customer_login.action", login);
    // Logging out ends the session on the server too, so a token copied before stops working.
    api.get("customer_logout", [](http::Context& c) {
        c.endSession();
        c.answer();
    });

    api.get("customer_testPhoneNumIsExist", [](http::Context& c) {
        std::string phone = c.vars.phone("phoneNum");
        if (!c.checked()) return;
        const std::string from = c.clientAddress();
        const auto& s = c.settings;
        if (c.store.throttles.locked(kLookUps, from))
            return c.refuse("查询过于频繁，请" + std::to_string(s.loginWindow / util::kMinute) + "分钟后再试");
        c.store.throttles.fail(kLookUps, from, {s.phoneLookupsPerAddress, s.loginWindow, s.loginWindow});
        // "1" means the number is free, which registration wants.
        if (c.store.accounts.phoneInUse(phone)) return c.refuse("该手机号已注册");
        c.answer();
    });

    api.get("customer_findByTechnician", [](http::Context& c) {
        auto tId = c.vars.id("tId");
        auto paging = c.vars.paging(100);
        if (!c.checked() || !c.asTechnician(tId)) return;
        c.answer({{"pagination", c.store.customers.ofTechnician(tId, paging)}});
    });
}

} // namespace orvessa::routes
