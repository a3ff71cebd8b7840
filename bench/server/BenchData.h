#pragma once
// Data for the server's benchmarks (never for the demo): a fresh demo database on either back
// end, more orders, more technicians.

#include "store/Store.h"

#include <filesystem>
#include <memory>
#include <string>

namespace orvessa::bench {

// A demo database in a temporary folder: a SQLite file, or with ORVESSA_BENCH_POSTGRES set (a
// libpq connection string without a database name) a new PostgreSQL database, dropped at the end.
class BenchDatabase {
public:
    BenchDatabase();
    ~BenchDatabase();
    store::Store& store() { return *store_; }
    const std::string& target() const { return target_; }

private:
    std::filesystem::path dir_;
    std::string target_, server_, name_;
    std::unique_ptr<store::Store> store_;
};

// Adds count finished orders of the demo customer (id 1), spread over all technicians, in the
// past, no two of one technician overlapping.
void addOrders(store::Store& store, std::int64_t count);

// Adds count technicians in a city of their own who work every start and offer every project:
// room for bookings of distinct slots. Returns the first new id.
std::int64_t addTechnicians(store::Store& store, int count);

// Adds count customers 13600000000, 13600000001, ... with the password and one address each.
void addCustomers(store::Store& store, int count, const std::string& password);

} // namespace orvessa::bench
