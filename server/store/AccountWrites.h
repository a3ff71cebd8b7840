#pragma once
// The writes of customers (and a technician's position) that are not orders: accounts,
// coupons by code, addresses, favourites, reviews, feedback.

#include "store/Database.h"
#include "store/OrderFlow.h"
#include "store/Result.h"
#include "store/SmsStore.h"
#include "util/DateTime.h"
#include "util/Geo.h"

#include <optional>
#include <string>

namespace orvessa::store {

// The cause for a coupon code that names no coupon.
inline constexpr const char* kNoCouponCode = "优惠码不存在";
// The cause for a code that is not the one sent to the number.
inline constexpr const char* kWrongCode = "验证码不正确";

struct Registration {
    std::string phone, passwordHash, sex, cityId, invitedCode, code;
};

struct Review {
    std::int64_t customerId = 0, technicianId = 0, orderId = 0;
    std::string comment;
    int credit = 0, major = 0, timeKeeping = 0;
};

class AccountWrites {
public:
    AccountWrites(Database& db, util::Clock clock, const SmsStore& sms)
        : db_(db), clock_(std::move(clock)), sms_(sms) {}

    // The code is checked (and used up, or charged a try) in the same transaction that creates
    // the account or sets the password.
    Result<> regist(const Registration& r);
    // The account whose password was set, for ending its sessions.
    Result<SessionUser> resetPassword(const std::string& phone, const std::string& passwordHash,
                                      const std::string& code);

    Result<> personalSetting(std::int64_t customerId, const std::optional<std::string>& name, const std::string& sex,
                             const std::string& cityId);
    // Sets the photo path and returns the one it replaces.
    std::optional<std::string> setPhoto(std::int64_t customerId, const std::string& path);
    Result<> addCouponByCode(std::int64_t customerId, const std::string& code);

    void addAddress(std::int64_t customerId, const std::string& name, const std::string& phone,
                    const std::string& addr);
    // Only rows of the customer are touched.
    Result<> updateAddress(std::int64_t customerId, std::int64_t addressId, const std::string& name,
                           const std::string& phone, const std::string& addr);
    Result<> deleteAddress(std::int64_t customerId, std::int64_t addressId);

    Result<> collectProject(std::int64_t customerId, std::int64_t projectkkId);
    Result<> collectTechnician(std::int64_t customerId, std::int64_t technicianId);
    void uncollectProject(std::int64_t customerId, std::int64_t projectkkId);
    void uncollectTechnician(std::int64_t customerId, std::int64_t technicianId);

    Result<> addReview(const Review& r);
    void addFeedback(std::int64_t customerId, const std::string& text);
    void setTechnicianPosition(std::int64_t technicianId, util::LngLat sensor);

private:
    Database& db_;
    util::Clock clock_;
    const SmsStore& sms_;
};

} // namespace orvessa::store
