#pragma once
// Cities, the treatment catalogue, opening pictures and banners, lessons: the public records.

#include "store/Database.h"
#include "store/Paging.h"
#include "util/Geo.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>

namespace orvessa::store {

struct Place {
    std::string cityId;
    std::string city;      // "上海"
    std::string district;  // "杨浦", "" when the city has none
    util::LngLat position; // of the district (or the city), in sensor coordinates
};

// One duration option with what a booking needs to know about it.
struct DurationOption {
    std::int64_t id;
    std::int64_t projectkkId;
    std::string projectName;
    int minutes;
    std::int64_t priceFen;
};

class CatalogueStore {
public:
    explicit CatalogueStore(Database& db) : db_(db) {}

    nlohmann::json cities();
    bool cityExists(const std::string& cityId);
    // The served city and district nearest to a position.
    std::optional<Place> nearestPlace(util::LngLat p);

    // The city's kinds when the city is served (one read when the page has rows); nullopt
    // otherwise.
    std::optional<nlohmann::json> kindsOfServedCity(const std::string& cityId, Paging paging);
    bool kindExists(std::int64_t kindId);
    nlohmann::json projectsOfKind(std::int64_t kindId, Paging paging);
    nlohmann::json projectsOfTechnician(std::int64_t technicianId, Paging paging);
    nlohmann::json projectsCollectedBy(std::int64_t customerId, Paging paging);
    // The projectkk record with its description; nullopt when unknown.
    std::optional<nlohmann::json> project(std::int64_t projectkkId);
    bool projectExists(std::int64_t projectkkId);
    // cityExists and projectExists in one read.
    std::pair<bool, bool> cityAndProjectExist(const std::string& cityId, std::int64_t projectkkId);
    nlohmann::json durations(std::int64_t projectkkId, Paging paging);
    std::optional<DurationOption> duration(std::int64_t projectId);

    nlohmann::json pictures(int type);
    nlohmann::json notices(Paging paging);
    std::optional<nlohmann::json> notice(std::int64_t id);

private:
    Database& db_;
};

// {"total": n, "rows": rows}: the form of every paged list.
nlohmann::json pagination(nlohmann::json rows, std::int64_t total);

} // namespace orvessa::store
