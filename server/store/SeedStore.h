/*
 * Offers plain records with defaults and static functions that insert them. A caller fills a
 * struct, changes the defaults that do not suit, and passes it with a connection; records with few
 * columns take bare arguments instead. An absent optional becomes NULL in its column. No state is
 * kept between calls, so what ties them together is the connection and the ids they return.
 */
#pragma once
// Inserts of whole records, for the demo seed, test fixtures and later an admin tool. Each
// returns the new row's id. Callers pass a connection so that a whole seed is one transaction.

#include "store/Database.h"
#include "util/DateTime.h"

#include <optional>
#include <string>

namespace orvessa::store {

// passwordHash and starLevel are NULL unless set; an empty introduce becomes NULL too, though it
// is a plain string.
struct NewTechnician {
    std::string phone, name, photo, introduce, serverRange, workTime, cityId;
    std::optional<std::string> passwordHash;
    std::optional<int> starLevel;
    int orderCount = 0;
    // Left alone, these are stored as the position 0, 0 and not as unknown.
    double longitude = 0, latitude = 0;
};

// The default cityId refers to the city whose id is "sh". sex is stored as an empty string unless
// set.
struct NewCustomer {
    std::string phone;
    std::optional<std::string> passwordHash, name, photo;
    std::string sex, cityId = "sh";
    std::int64_t balanceFen = 0;
};

struct NewCoupons {
    std::optional<std::string> code;
    std::string name;
    int type = 0; // 0 amount off, 1 rate
    std::int64_t valueFen = 0;
    // Used only when type is not 0, and then it must be set: in priceOf a rate of 0 leaves nothing
    // to pay, while 880 leaves 88% of the total.
    int ratePermille = 0;
    std::optional<std::int64_t> lmtFen;
    util::CivilSeconds endTime = 0;
    std::optional<int> validDays;
};

struct NewOrder {
    std::string orderNum;
    std::int64_t customerId = 0;
    std::optional<std::int64_t> technicianId;
    std::int64_t projectId = 0;
    std::optional<std::int64_t> addressId;
    std::string cityId = "sh", contactName, contactPhone, addr;
    std::optional<std::string> remark;
    // Absent for on-call orders, for which priceOf adds no surcharge.
    std::optional<util::CivilSeconds> startAt;
    int minutes = 60;
    std::int64_t baseFen = 0, surchargeFen = 0, discountFen = 0, monyFen = 0;
    // Absent values are stored as NULL, which keeps "no extra money" apart from an extra of 0.
    std::optional<std::int64_t> addMoneyFen, customerCouponId;
    bool onCall = false;
    // Stored as it stands. The times below are not derived from it, so the caller picks a state
    // and times that agree.
    int state = -3;
    std::optional<std::string> paidBy;
    // Defaults to 0 and not to the present, and order takes no separate now, so the caller sets
    // it.
    util::CivilSeconds createdAt = 0;
    std::optional<util::CivilSeconds> paidAt, startedAt, finishedAt, cancelledAt;
};

// No instance is needed; the functions can run inside a Database write callback, which supplies
// the Connection.
class SeedStore {
public:
    static void city(Connection& c, const std::string& id, const std::string& name, double lng, double lat, int seq);
    static void district(Connection& c, const std::string& cityId, const std::string& name, double lng, double lat);
    static std::int64_t kind(Connection& c, const std::string& name, const std::string& picture, int seq);
    static void cityKind(Connection& c, const std::string& cityId, std::int64_t kindId);
    static std::int64_t projectkk(Connection& c, std::int64_t kindId, const std::string& name,
                                  const std::string& weipic, const std::string& picture, const std::string& description,
                                  int seq);
    static std::int64_t project(Connection& c, std::int64_t projectkkId, int minutes, std::int64_t priceFen);
    static std::int64_t technician(Connection& c, const NewTechnician& t, util::CivilSeconds now);
    static void technicianProject(Connection& c, std::int64_t technicianId, std::int64_t projectkkId);
    static std::int64_t customer(Connection& c, const NewCustomer& cu, util::CivilSeconds now);
    static std::int64_t address(Connection& c, std::int64_t customerId, const std::string& name,
                                const std::string& phone, const std::string& addr, util::CivilSeconds now);
    static std::int64_t coupons(Connection& c, const NewCoupons& k);
    static std::int64_t customerCoupon(Connection& c, std::int64_t customerId, std::int64_t couponsId,
                                       std::optional<util::CivilSeconds> endTime, bool used, util::CivilSeconds now);
    static std::int64_t order(Connection& c, const NewOrder& o);
    static std::int64_t comment(Connection& c, std::int64_t orderId, std::int64_t customerId, std::int64_t technicianId,
                                const std::string& text, int credit, int major, int timeKeeping, util::CivilSeconds at);
    static std::int64_t notice(Connection& c, const std::string& title, const std::string& description,
                               const std::string& picture, int seq, util::CivilSeconds now);
    static std::int64_t picture(Connection& c, int type, const std::string& url, int isStatic,
                                const std::string& picurl, int seq);
    static void collectProject(Connection& c, std::int64_t customerId, std::int64_t projectkkId, util::CivilSeconds at);
    static void collectTechnician(Connection& c, std::int64_t customerId, std::int64_t technicianId,
                                  util::CivilSeconds at);
};

} // namespace orvessa::store
