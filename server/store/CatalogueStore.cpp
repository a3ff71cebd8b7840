/*
 * Answers questions about cities, kinds, projects, pictures and notices, mostly as JSON ready to
 * send; it only reads. Paged lists fetch the page and then the total inside one db_.read, so that
 * both describe the same state, and join them with pagination. Single lookups and short unpaged
 * lists take a connection with acquire and run without that wrapper. Numeric ids leave as strings
 * in the JSON, while DurationOption keeps plain integers for calculation.
 */
#include "store/CatalogueStore.h"

#include "util/Money.h"

#include <limits>

namespace orvessa::store {

using nlohmann::json;

// total is the size of the whole list, not of this page: 12 matches read 10 at a time give 12 on
// both pages.
json pagination(json rows, std::int64_t total) { return {{"total", total}, {"rows", std::move(rows)}}; }

namespace {

// The arguments are bound in order to the placeholders of sql, which should select a single count;
// no row counts as 0.
std::int64_t count(Connection& c, const std::string& sql, auto... args) {
    auto st = c.prepare(sql);
    st.with(args...);
    return st.step() ? st.integer(0) : 0;
}

// projectRow reads these columns by position, so a change in their order or number must be made
// there and in the query of project() too. The text stops after the join, with a trailing space,
// so that each caller can append its own JOIN or WHERE using the aliases p and k.
const char* kProjectColumns =
    "p.id, p.name, p.weipic, p.picture, p.sequence, k.id, k.name, k.sequence FROM projectkk p "
    "JOIN kind k ON k.id = p.kind_id ";

json projectRow(Statement& st) {
    return {{"id", std::to_string(st.integer(0))},
            {"name", st.text(1)},
            {"weipic", st.text(2)},
            {"picture", st.text(3)},
            {"sequence", st.integer(4)},
            {"kind", {{"id", std::to_string(st.integer(5))}, {"name", st.text(6)}, {"sequence", st.integer(7)}}}};
}

// Expects a statement already bound and not yet stepped. Starting from json::array() makes an
// empty result an empty list instead of null.
json projectRows(Statement& st) {
    json rows = json::array();
    while (st.step()) rows.push_back(projectRow(st));
    return rows;
}

} // namespace

json CatalogueStore::cities() {
    auto c = db_.acquire();
    auto st = c->prepare("SELECT id, name FROM city ORDER BY sequence, id");
    json list = json::array();
    while (st.step()) list.push_back({{"id", st.text(0)}, {"name", st.text(1)}});
    return list;
}

bool CatalogueStore::cityExists(const std::string& cityId) {
    auto c = db_.acquire();
    return count(*c, "SELECT count(*) FROM city WHERE id = ?", cityId) > 0;
}

std::optional<Place> CatalogueStore::nearestPlace(util::LngLat p) {
    auto c = db_.acquire();
    std::optional<Place> best;
    // Starting at infinity lets the first candidate with a finite distance win. The test is a
    // strict less-than, so on equal distances the earlier one stays: 900, 400, 400 keeps the
    // second. With no candidates the result is nullopt.
    double bestDistance = std::numeric_limits<double>::infinity();
    auto consider = [&](Place place) {
        double d = util::distanceMetres(p, place.position);
        if (d < bestDistance) {
            bestDistance = d;
            best = std::move(place);
        }
    };
    auto st = c->prepare(
        "SELECT c.id, c.name, d.name, d.longitude, d.latitude FROM district d JOIN city c ON c.id = d.city_id");
    while (st.step()) consider({st.text(0), st.text(1), st.text(2), {st.real(3), st.real(4)}});
    // Only a city without districts competes with its own position, and its district is then "". A
    // city that has districts is represented by them alone, so its own centre cannot hide a nearer
    // district name.
    auto cities = c->prepare(
        "SELECT id, name, longitude, latitude FROM city c WHERE NOT EXISTS (SELECT 1 FROM district d WHERE d.city_id = "
        "c.id)");
    while (cities.step()) consider({cities.text(0), cities.text(1), "", {cities.real(2), cities.real(3)}});
    return best;
}

// Tries the cheap way first and pays for a second read only when the page is empty. An empty page
// may mean an unknown city, a city without kinds, or an offset past the end, and the first query
// cannot tell these apart.
std::optional<json> CatalogueStore::kindsOfServedCity(const std::string& cityId, Paging paging) {
    auto rowsOf = [](Statement& st, json& rows, std::int64_t& total) {
        while (st.step()) {
            rows.push_back({{"id", std::to_string(st.integer(0))},
                            {"name", st.text(1)},
                            {"picture", st.text(2)},
                            {"sequence", st.integer(3)}});
            total = st.integer(4);
        }
    };
    // The total travels as a fifth column on every row, so it is known only if there is a row.
    // With 12 kinds, LIMIT 10 and OFFSET 20, nothing comes back and total stays 0.
    constexpr const char* kPage =
        "SELECT k.id, k.name, k.picture, k.sequence, (SELECT count(*) FROM city_kind WHERE city_id = ?1) "
        "FROM kind k JOIN city_kind ck ON ck.kind_id = k.id WHERE ck.city_id = ?1 ORDER BY k.sequence, k.id "
        "LIMIT ?2 OFFSET ?3";
    {
        // The page and the total in one statement, which reads one snapshot by itself.
        auto c = db_.acquire();
        auto st = c->prepare(kPage);
        st.with(cityId, paging.rows, paging.offset());
        json rows = json::array();
        std::int64_t total = 0;
        rowsOf(st, rows, total);
        // A kind of the city means the city is there (a foreign key).
        if (!rows.empty()) return pagination(std::move(rows), total);
    }
    // A page past the end carries no total.
    return db_.read([&](Connection& c) -> std::optional<json> {
        // Separates an unknown city, nullopt, from a served one whose page is empty, which gets an
        // empty list.
        if (count(c, "SELECT count(*) FROM city WHERE id = ?", cityId) == 0) return std::nullopt;
        auto st = c.prepare(kPage);
        st.with(cityId, paging.rows, paging.offset());
        json rows = json::array();
        std::int64_t total = 0;
        // The page is read again because kinds may have been added since the first read; rows,
        // city check and count now come from the same db_.read.
        rowsOf(st, rows, total);
        return pagination(std::move(rows), count(c, "SELECT count(*) FROM city_kind WHERE city_id = ?", cityId));
    });
}

bool CatalogueStore::kindExists(std::int64_t kindId) {
    auto c = db_.acquire();
    return count(*c, "SELECT count(*) FROM kind WHERE id = ?", kindId) > 0;
}

// The count repeats the filter of the page, active included. Change both together, or the total no
// longer fits the rows.
json CatalogueStore::projectsOfKind(std::int64_t kindId, Paging paging) {
    return db_.read([&](Connection& c) {
        auto st = c.prepare(std::string("SELECT ") + kProjectColumns +
                            "WHERE p.kind_id = ? AND p.active = 1 ORDER BY p.sequence, p.id LIMIT ? OFFSET ?");
        st.with(kindId, paging.rows, paging.offset());
        json rows = projectRows(st);
        return pagination(std::move(rows),
                          count(c, "SELECT count(*) FROM projectkk WHERE kind_id = ? AND active = 1", kindId));
    });
}

// Sorted by kind before project, so a technician's projects stay grouped by kind; p.id settles
// equal sequences and keeps pages from overlapping.
json CatalogueStore::projectsOfTechnician(std::int64_t technicianId, Paging paging) {
    return db_.read([&](Connection& c) {
        auto st = c.prepare(std::string("SELECT ") + kProjectColumns +
                            "JOIN technician_project tp ON tp.projectkk_id = p.id "
                            "WHERE tp.technician_id = ? AND p.active = 1 ORDER BY k.sequence, p.sequence, p.id "
                            "LIMIT ? OFFSET ?");
        st.with(technicianId, paging.rows, paging.offset());
        json rows = projectRows(st);
        return pagination(std::move(rows),
                          count(c,
                                "SELECT count(*) FROM technician_project tp JOIN projectkk p ON p.id = tp.projectkk_id "
                                "WHERE tp.technician_id = ? AND p.active = 1",
                                technicianId));
    });
}

// Latest favourite first. Neither the page nor the count tests active, so a favourite stays listed
// when its project becomes inactive.
json CatalogueStore::projectsCollectedBy(std::int64_t customerId, Paging paging) {
    return db_.read([&](Connection& c) {
        auto st = c.prepare(std::string("SELECT ") + kProjectColumns +
                            "JOIN collection_project cp ON cp.projectkk_id = p.id "
                            "WHERE cp.customer_id = ? ORDER BY cp.created_at DESC, p.id LIMIT ? OFFSET ?");
        st.with(customerId, paging.rows, paging.offset());
        json rows = projectRows(st);
        return pagination(std::move(rows),
                          count(c, "SELECT count(*) FROM collection_project WHERE customer_id = ?", customerId));
    });
}

// Finds inactive projects too, unlike projectExists, so records reached from a favourite can still
// be opened. The first eight columns follow kProjectColumns for projectRow, and the description is
// column 8 after them.
std::optional<json> CatalogueStore::project(std::int64_t projectkkId) {
    auto c = db_.acquire();
    auto full = c->prepare(
        "SELECT p.id, p.name, p.weipic, p.picture, p.sequence, k.id, k.name, k.sequence, p.description_text "
        "FROM projectkk p JOIN kind k ON k.id = p.kind_id WHERE p.id = ?");
    full.with(projectkkId);
    if (!full.step()) return std::nullopt;
    json record = projectRow(full);
    record["descriptionText"] = full.text(8);
    return record;
}

std::pair<bool, bool> CatalogueStore::cityAndProjectExist(const std::string& cityId, std::int64_t projectkkId) {
    auto c = db_.acquire();
    auto st = c->prepare(
        "SELECT (SELECT count(*) FROM city WHERE id = ?), (SELECT count(*) FROM projectkk WHERE id = ? AND active = "
        "1)");
    st.with(cityId, projectkkId);
    // Two scalar subqueries without a FROM give exactly one row, even when both counts are 0, so
    // there is no empty result to handle.
    st.step();
    return {st.integer(0) > 0, st.integer(1) > 0};
}

bool CatalogueStore::projectExists(std::int64_t projectkkId) {
    auto c = db_.acquire();
    return count(*c, "SELECT count(*) FROM projectkk WHERE id = ? AND active = 1", projectkkId) > 0;
}

// The table project holds the durations and prices of a projectkk, shortest first. Minutes leave
// as text, and the price in fen is turned into yuan text.
json CatalogueStore::durations(std::int64_t projectkkId, Paging paging) {
    return db_.read([&](Connection& c) {
        auto st = c.prepare(
            "SELECT id, minutes, price_fen FROM project WHERE projectkk_id = ? AND active = 1 "
            "ORDER BY minutes LIMIT ? OFFSET ?");
        st.with(projectkkId, paging.rows, paging.offset());
        json rows = json::array();
        while (st.step())
            rows.push_back({{"id", std::to_string(st.integer(0))},
                            {"time", std::to_string(st.integer(1))},
                            {"price", util::yuanText(st.integer(2))}});
        return pagination(std::move(rows),
                          count(c, "SELECT count(*) FROM project WHERE projectkk_id = ? AND active = 1", projectkkId));
    });
}

// Takes the id of a project row, not of a projectkk. Both the duration and its projectkk must be
// active, so a booking cannot pick a duration whose treatment was withdrawn. The price stays in
// fen, as an integer.
std::optional<DurationOption> CatalogueStore::duration(std::int64_t projectId) {
    auto c = db_.acquire();
    auto st = c->prepare(
        "SELECT d.id, p.id, p.name, d.minutes, d.price_fen FROM project d JOIN projectkk p ON p.id = d.projectkk_id "
        "WHERE d.id = ? AND d.active = 1 AND p.active = 1");
    st.with(projectId);
    if (!st.step()) return std::nullopt;
    return DurationOption{st.integer(0), st.integer(1), st.text(2), static_cast<int>(st.integer(3)), st.integer(4)};
}

json CatalogueStore::pictures(int type) {
    auto c = db_.acquire();
    auto st = c->prepare("SELECT id, url, is_static, picurl FROM picture WHERE type = ? ORDER BY sequence, id");
    st.with(type);
    json list = json::array();
    while (st.step()) {
        json p = {{"id", std::to_string(st.integer(0))}, {"url", st.text(1)}};
        // The shape depends on the type: type 0 carries isStatic, and every other type carries
        // picurl instead.
        if (type == 0)
            p["isStatic"] = st.integer(2);
        else
            p["picurl"] = st.text(3);
        list.push_back(std::move(p));
    }
    return list;
}

// Notices have no active flag in these queries: each row is listed and counted, and can be opened
// by id through notice().
json CatalogueStore::notices(Paging paging) {
    return db_.read([&](Connection& c) {
        auto st =
            c.prepare("SELECT id, title, description_text, picture FROM notice ORDER BY sequence, id LIMIT ? OFFSET ?");
        st.with(paging.rows, paging.offset());
        json rows = json::array();
        while (st.step())
            rows.push_back({{"id", std::to_string(st.integer(0))},
                            {"title", st.text(1)},
                            {"descriptionText", st.text(2)},
                            {"picture", st.text(3)}});
        return pagination(std::move(rows), count(c, "SELECT count(*) FROM notice"));
    });
}

std::optional<json> CatalogueStore::notice(std::int64_t id) {
    auto c = db_.acquire();
    auto st = c->prepare("SELECT id, title, description_text, picture FROM notice WHERE id = ?");
    st.with(id);
    if (!st.step()) return std::nullopt;
    return json{{"id", std::to_string(st.integer(0))},
                {"title", st.text(1)},
                {"descriptionText", st.text(2)},
                {"picture", st.text(3)}};
}

} // namespace orvessa::store
