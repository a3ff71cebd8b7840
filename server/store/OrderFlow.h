#pragma once
// Everything that changes an order or moves money: pricing, booking, the state transitions, the
// online payment and recharge of the simulated payment service. Each runs in one write
// transaction, so two requests never both act on the state they read.

#include "store/Database.h"
#include "store/Pricing.h"
#include "util/DateTime.h"
#include "util/Money.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace orvessa::store {

// A value, or the cause (a text for the user) why there is none.
template <class T>
struct Outcome {
    std::optional<T> value;
    std::string cause;
    bool ok() const { return value.has_value(); }
    static Outcome refused(std::string why) { return {std::nullopt, std::move(why)}; }
};

struct Booking {
    std::int64_t customerId = 0, technicianId = 0, addressId = 0, projectId = 0;
    std::optional<std::int64_t> customerCouponId;
    util::CivilSeconds start = 0;
    util::Fen monyFen = 0; // what the customer was shown; must equal the server's total
    bool isWeixin = false;
    // The booking horizon: no start after this.
    std::optional<util::CivilSeconds> latestStart;
};

struct OnCallBooking {
    std::int64_t customerId = 0, addressId = 0, projectId = 0;
    util::Fen monyFen = 0;
};

// What a payment page shows and what its confirm link carries.
struct PaymentPage {
    std::string token; // single use; only its digest is stored
    std::string kind;  // "order", "addMoney" or "recharge"
    util::Fen amountFen = 0;
    std::string orderNum; // empty for a recharge
};

struct PaymentDone {
    std::string kind;
    util::Fen amountFen = 0;
    bool already = false; // the link had been used before: nothing moved this time
    std::optional<std::int64_t> orderId;
};

class OrderFlow {
public:
    OrderFlow(Database& db, util::Clock clock) : db_(db), clock_(std::move(clock)) {}

    static constexpr util::Fen kMaxRechargeFen = 5000000; // 50 000 yuan
    static constexpr util::Fen kMaxAddMoneyFen = 10000000;

    Outcome<Price> quote(std::int64_t customerId, util::Fen base, util::CivilSeconds start,
                         std::optional<std::int64_t> customerCouponId);
    // The saved order's record.
    Outcome<nlohmann::json> save(const Booking& b);
    Outcome<nlohmann::json> saveOnCall(const OnCallBooking& b);

    // Each returns "" when done, else the cause.
    std::string payFromBalance(std::int64_t orderId);
    std::string start(std::int64_t orderId);
    std::string finish(std::int64_t orderId, util::Fen addMoneyFen);
    std::string payAddMoneyFromBalance(std::int64_t orderId);
    std::string cancel(std::int64_t orderId);

    // The simulated payment service. Opening a page gives the order's (or the customer's
    // recharge's) one open payment a fresh token, good for lifetime.
    Outcome<PaymentPage> openOrderPayment(std::int64_t orderId, util::CivilSeconds lifetime);
    Outcome<PaymentPage> openRecharge(std::int64_t customerId, util::Fen amountFen, util::CivilSeconds lifetime);
    Outcome<PaymentDone> confirmPayment(const std::string& token);
    Outcome<PaymentDone> cancelPayment(const std::string& token);

private:
    Database& db_;
    util::Clock clock_;
};

} // namespace orvessa::store
