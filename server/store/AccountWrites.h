#pragma once
// The writes of customers (and a technician's position) that are not orders: accounts,
// coupons by code, addresses, favourites, reviews, feedback.

#include "store/Database.h"
#include "store/OrderFlow.h"
#include "store/SmsStore.h"
#include "util/DateTime.h"
#include "util/Geo.h"

#include <optional>
#include <string>

namespace orvessa::store {

// The cause for a coupon code that names no coupon.
inline constexpr const char* kNoCouponCode = "优惠码不存在";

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

    // Each returns "" when done, else the cause. The code is checked (and used up, or charged a
    // try) in the same transaction that creates the account or sets the password.
    std::string regist(const Registration& r);
    // The account whose password was set, for ending its sessions.
    Outcome<SessionUser> resetPassword(const std::string& phone, const std::string& passwordHash,
                                       const std::string& code);

    std::string personalSetting(std::int64_t customerId, const std::optional<std::string>& name, const std::string& sex,
                                const std::string& cityId);
    // Sets the photo path and returns the one it replaces.
    std::optional<std::string> setPhoto(std::int64_t customerId, const std::string& path);
    std::string addCouponByCode(std::int64_t customerId, const std::string& code);

    void addAddress(std::int64_t customerId, const std::string& name, const std::string& phone,
                    const std::string& addr);
    // Only rows of the customer are touched.
    std::string updateAddress(std::int64_t customerId, std::int64_t addressId, const std::string& name,
                              const std::string& phone, const std::string& addr);
    std::string deleteAddress(std::int64_t customerId, std::int64_t addressId);

    std::string collectProject(std::int64_t customerId, std::int64_t projectkkId);
    std::string collectTechnician(std::int64_t customerId, std::int64_t technicianId);
    void uncollectProject(std::int64_t customerId, std::int64_t projectkkId);
    void uncollectTechnician(std::int64_t customerId, std::int64_t technicianId);

    std::string addReview(const Review& r);
    void addFeedback(std::int64_t customerId, const std::string& text);
    void setTechnicianPosition(std::int64_t technicianId, util::LngLat sensor);

private:
    Database& db_;
    util::Clock clock_;
    const SmsStore& sms_;
};

} // namespace orvessa::store
