#pragma once

#include "store/Database.h"
#include "store/Paging.h"
#include "util/DateTime.h"
#include "util/Geo.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace orvessa::store {

struct FreeSearch {
    std::int64_t projectkkId = 0;
    int minutes = 60;
    std::string cityId;
    util::CivilSeconds start = 0;
    util::LngLat from;
    Paging paging;
};

class TechnicianStore {
public:
    TechnicianStore(Database& db, util::Clock clock) : db_(db), clock_(std::move(clock)) {}

    // The technician's own record as the login and the detail page read it; with a position,
    // also `distance` in metres from it.
    std::optional<nlohmann::json> record(std::int64_t id, std::optional<util::LngLat> from = std::nullopt);
    bool exists(std::int64_t id);

    // Technicians of the city who offer the project, work at the start and have no order that
    // is not cancelled during [start, start + minutes); nearest first. An array.
    nlohmann::json searchFree(const FreeSearch& search);
    // The same, and whether the statement found a technician free of orders then (before his
    // working times are looked at), which tells that the city and the active project exist.
    nlohmann::json searchFree(const FreeSearch& search, bool& matched);
    // Technicians of the city, nearest first, as a pagination object.
    nlohmann::json inCity(const std::string& cityId, util::LngLat from, Paging paging);
    nlohmann::json collectedBy(std::int64_t customerId, Paging paging);

    // The grid starts of a day that cannot be booked for the given duration: past, outside the
    // technician's working times, or overlapping one of his orders that is not cancelled. An
    // order being moved (`except`) holds no time of its own, as its move checks it, and the starts
    // whose night surcharge differs from its own are taken, as its move refuses them.
    nlohmann::json takenStarts(std::int64_t id, int minutes, const util::DateTime& day,
                               std::optional<std::int64_t> except = std::nullopt);

    // {dayIncome, monthIncome, monthRanking, lastMonthRanking, totalRanking}
    nlohmann::json incomeAndRanking(std::int64_t id);

    // For bookings, inside the caller's write transaction: an SQL condition, true when one of the
    // technician's orders that is not cancelled overlaps [start, end). The arguments are SQL
    // texts (parameters); earliest is start less the longest order's minutes, which bounds the
    // index range. except, when given, is an order left out (the one that moves).
    static std::string busyCondition(const char* technician, const char* end, const char* earliest, const char* start,
                                     const char* except = nullptr);

private:
    Database& db_;
    util::Clock clock_;
};

} // namespace orvessa::store
