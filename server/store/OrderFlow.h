#pragma once
// Everything that changes an order or moves money: pricing, booking, the state transitions, the
// online payment and recharge of the simulated payment service. Each runs in one write
// transaction, so two requests never both act on the state they read.

#include "store/Database.h"
#include "store/Pricing.h"
#include "store/Result.h"
#include "util/DateTime.h"
#include "util/Money.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace orvessa::store {

// The starts a booking may take, as the app offers them: at least `lead` after the current
// minute (the app counts whole minutes), and at the latest the night (to 02:00) after the last
// of `days` days, today the first.
struct StartWindow {
    util::CivilSeconds lead = 90 * util::kMinute;
    int days = 4;
};

struct Booking {
    std::int64_t customerId = 0, technicianId = 0, addressId = 0, projectId = 0;
    std::optional<std::int64_t> customerCouponId;
    util::CivilSeconds start = 0;
    util::Fen monyFen = 0; // what the customer was shown; must equal the server's total
    bool isWeixin = false;
    // None: only a start that has passed is refused.
    std::optional<StartWindow> window;
    // The digest of the session token the request came with, checked inside the booking's
    // transaction (one round trip fewer): unless the live session is customerId's, the booking
    // is refused as forbidden before any other check. None: the caller checked.
    std::optional<std::string> sessionDigest;
};

// A paid order's move to another start of its technician.
struct Reschedule {
    std::int64_t orderId = 0;
    // The start the customer saw: a move from any other start (the order moved meanwhile) is
    // refused, so of two moves sent at once from one page only the first is made.
    util::CivilSeconds from = 0;
    util::CivilSeconds to = 0;
    StartWindow window;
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

    Result<Price> quote(std::int64_t customerId, util::Fen base, util::CivilSeconds start,
                        std::optional<std::int64_t> customerCouponId, const StartWindow& window);
    // The saved order's record.
    Result<nlohmann::json> save(const Booking& b);
    Result<nlohmann::json> saveOnCall(const OnCallBooking& b);

    Result<> payFromBalance(std::int64_t orderId);
    // Not while another order of the technician is under way, nor earlier than lead before the
    // booked start (an on-call order has none).
    Result<> start(std::int64_t orderId, util::CivilSeconds lead);
    Result<> finish(std::int64_t orderId, util::Fen addMoneyFen);
    Result<> payAddMoneyFromBalance(std::int64_t orderId);
    Result<> cancel(std::int64_t orderId);
    // Moves a paid order that has not started under a booking's rules (the lead time, the
    // horizon, the grid, the technician's working times and his other orders), at the same
    // price; the order's history keeps the start it had. The order's record after the move.
    Result<nlohmann::json> reschedule(const Reschedule& r);

    // The simulated payment service. Opening a page gives the order's (or the customer's
    // recharge's) one open payment a fresh token, good for lifetime.
    Result<PaymentPage> openOrderPayment(std::int64_t orderId, util::CivilSeconds lifetime);
    Result<PaymentPage> openRecharge(std::int64_t customerId, util::Fen amountFen, util::CivilSeconds lifetime);
    // The page of a pending payment by its token, as its link shows it (nothing changes).
    Result<PaymentPage> pendingPayment(const std::string& token);
    Result<PaymentDone> confirmPayment(const std::string& token);
    Result<PaymentDone> cancelPayment(const std::string& token);

private:
    Database& db_;
    util::Clock clock_;
};

} // namespace orvessa::store
