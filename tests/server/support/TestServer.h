#pragma once
// A real server on a free loopback port over a fresh database in a temporary folder, filled
// with a small fixture whose clock stands still at 2015-03-08 09:00 (a Sunday).

#include "BookingServer.h"
#include "store/SeedStore.h"
#include "store/Store.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace orvessa::testing {

using nlohmann::json;
using Vars = std::multimap<std::string, std::string>;

// The fixture's ids and passwords.
struct Fixture {
    std::int64_t kind = 0, massage = 0, facial = 0;                   // kind, projectkk ids
    std::int64_t massage60 = 0, massage90 = 0, facial60 = 0;          // duration option ids
    std::int64_t near = 0, dayShift = 0, facialOnly = 0, beijing = 0; // technicians
    std::int64_t alice = 0, bob = 0;                                  // customers
    std::int64_t aliceHome = 0, bobHome = 0;                          // addresses
    std::int64_t paidOrder = 0, cancelledOrder = 0, finishedOrder = 0, bobOrder = 0, underWay = 0;
    std::int64_t aliceCopyViable = 0, aliceCopyUsed = 0, aliceCopyExpired = 0;
    std::int64_t lesson = 0;
    static constexpr const char* alicePhone = "13900000001";
    static constexpr const char* bobPhone = "13900000002";
    static constexpr const char* nearPhone = "13900000011";
    static constexpr const char* dayShiftPhone = "13900000012";
    static constexpr const char* password = "correct horse";
};

struct Answer {
    int status = 0;
    json body;
    std::string raw;
    std::string setCookie;
};

// A GET of `path` on a loopback port, with a session cookie ("" = none) and extra headers.
Answer getOn(int port, const std::string& path, const std::string& cookie = "", const httplib::Headers& extra = {});
// "/massagist/<operation>" with the variables as its query.
std::string operationPath(const std::string& operation, const Vars& vars);
// A raw TCP connection to a loopback port, with a minute's send and receive limits; from, when
// given, is the loopback address to connect from (all of 127/8 is this machine); receiveBuffer,
// when given, is the socket's receive buffer in bytes (a slow reader's small window). -1 when it
// cannot connect.
int connectTo(int port, const char* from = nullptr, int receiveBuffer = 0);
bool sendAll(int fd, const std::string& data);
// Everything the server sends until it closes (or the receive limit passes).
std::string readToEnd(int fd);
// Peak resident memory of this process (the servers in it and the test) since the last reset,
// in KiB; resetPeak is false where the system does not let the peak be reset.
long peakKib();
bool resetPeak();
// As many open descriptors as the system allows this process.
void moreFiles();
// Waits, a few milliseconds at a time, until done() holds or the bound passes; done()'s last word.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(10));
// The Cookie header value of the session a login answer started.
std::string sessionOf(const Answer& loginAnswer);
// An id as a request variable.
std::string str(std::int64_t v);
// The variables of a booking (orderform_saveOrderform) as the app sends them: Alice at her home,
// 60 minutes of massage (or `option`) with the technician near (or `tech`), no coupon (or the
// copy `ccId`).
Vars bookingVars(const Fixture& f, const std::string& time, const std::string& mony, std::int64_t option = 0,
                 std::int64_t tech = 0, const std::string& ccId = "");
// An answer as the tests read it.
Answer toAnswer(const httplib::Result& res);
// What a race of writes came to: how many were saved ("message" "1"), how many refused with
// the expected cause, and the answers that were neither (each one a test failure to report).
struct RaceTally {
    int saved = 0;
    int refused = 0;
    std::vector<std::string> other;
};
RaceTally tally(std::vector<std::future<Answer>>& answers, const std::string& refusal);
// The cause a booking of a taken slot is refused with.
inline constexpr const char* kSlotTaken = "该美疗师此时段不可预约，请重新选择";

// The database a test runs on: a file in its folder; or, when the test run has a PostgreSQL
// server (ORVESSA_TEST_POSTGRES names the folder scripts/cluster postgres-up wrote), a new
// database of its own there, dropped again at the end.
class TestDatabase {
public:
    explicit TestDatabase(const std::filesystem::path& dir);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;
    // What --db or store::Store take.
    const std::string& target() const { return target_; }

    // The test run's PostgreSQL server's connection string without a database, or "" when the
    // tests run on SQLite.
    static std::string postgresServer();

private:
    std::string target_;
    std::string name_;
};

class TestServer {
public:
    TestServer();
    ~TestServer();

    int port() const { return port_; }
    const Fixture& fx() const { return fx_; }
    store::Store& store() { return *store_; }
    // The --db value of the test's database, for more servers over it.
    const std::string& databaseTarget() const { return db_->target(); }
    const std::filesystem::path& dir() const { return dir_; }
    void setNow(util::CivilSeconds t) { now_ = t; }

    // GET /massagist/<operation> with the variables, as the given session cookie ("" = none).
    Answer get(const std::string& operation, const Vars& vars = {}, const std::string& cookie = "");
    Answer getPath(const std::string& path, const std::string& cookie = "");
    // Logs in and returns the Cookie header value of the new session.
    std::string login(const std::string& phone, const std::string& password = Fixture::password);

private:
    void seed();

    std::filesystem::path dir_;
    std::atomic<util::CivilSeconds> now_;
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<store::Store> store_;
    std::unique_ptr<BookingServer> server_;
    std::thread thread_;
    int port_ = 0;
    Fixture fx_;
};

// One server for a whole test suite: start it in SetUpTestSuite.
class ServerSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static TestServer& server() { return *server_; }
    static const Fixture& fx() { return server_->fx(); }
    static std::string& aliceCookie() { return alice_; }
    static std::string& bobCookie() { return bob_; }
    static std::string& nearCookie() { return near_; }
    static std::string& dayShiftCookie() { return dayShift_; }

private:
    static inline std::unique_ptr<TestServer> server_;
    static inline std::string alice_, bob_, near_, dayShift_;
};

util::CivilSeconds at(const char* dateTime);

} // namespace orvessa::testing
