#pragma once

#include "store/Database.h"
#include "store/Paging.h"
#include "util/DateTime.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>

namespace orvessa::store {

// Who an order belongs to, for access checks, and where it stands.
struct OrderOwner {
    std::int64_t customerId;
    std::optional<std::int64_t> technicianId;
    int state;
};

class OrderStore {
public:
    explicit OrderStore(Database& db) : db_(db) {}

    std::optional<OrderOwner> owner(std::int64_t orderId);
    std::optional<nlohmann::json> record(std::int64_t orderId);
    // The session of `token` and, when it is live, who the order belongs to and its record:
    // one read. nullopt without a live session; `order` empty for an unknown order.
    struct SessionsOrder {
        SessionUser session;
        std::optional<std::pair<OrderOwner, nlohmann::json>> order;
    };
    std::optional<SessionsOrder> recordForSession(std::int64_t orderId, const std::string& token,
                                                  util::CivilSeconds now);
    // A page of the orders of `owner` (a customer's, or a technician's) in one state, latest
    // start first, with their total: read in one statement with the session of `token`, and
    // nullopt unless that is a live session of `owner`.
    std::optional<nlohmann::json> pageForSession(SessionUser owner, int state, Paging paging, const std::string& token,
                                                 util::CivilSeconds now);
    // The technician's order under way, else his earliest paid one not yet started, read in one
    // statement with the session of `token`: nullopt unless that is a live session of the
    // technician; otherwise the order, empty when he has none.
    std::optional<std::optional<nlohmann::json>> currentForSession(std::int64_t technicianId, const std::string& token,
                                                                   util::CivilSeconds now);

    // The same record as `record`, read on the caller's connection (inside a write transaction).
    static std::optional<nlohmann::json> record(Connection& c, std::int64_t orderId);
    // The record's query over another source of order rows than the table (on PostgreSQL, the
    // rows an INSERT ... RETURNING * gives, so a new order and its record take one round trip),
    // and the record of the statement's current row.
    static std::string recordQuery(const std::string& source);
    static nlohmann::json recordOf(Statement& st);

private:
    Database& db_;
};

bool validOrderState(int state);

} // namespace orvessa::store
