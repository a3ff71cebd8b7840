/*
 * Runs a real booking server inside the test process and gives tests the means to talk to it.
 * TestServer makes a temporary folder, a database and a store, seeds them, then binds and serves
 * on its own thread; its destructor takes these down in the opposite order. Requests go through
 * getOn and come back as Answer values by way of toAnswer, while the raw socket helpers serve
 * tests that need control below HTTP. The store reads its time from the server's atomic clock, so
 * setNow moves time for requests already being served.
 */
#include "TestServer.h"

#include "util/Secrets.h"

#include <spdlog/spdlog.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

namespace orvessa::testing {

using namespace util;
using store::SeedStore;

namespace {

// A missing file reads as "", the same as an empty one. Trailing newlines and blanks go, so the
// text can be joined to more connection options.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// A run over PostgreSQL whose server could not start is skipped whole, saying why; the exit
// status is the one ctest reads as "skipped" for these tests.
constexpr int kSkipped = 77;
class PostgresRun : public ::testing::Environment {
public:
    // Does nothing when the variable is unset (the SQLite run) or when conninfo has text (the
    // server is up). Only a folder without a connection string ends the run.
    void SetUp() override {
        const char* dir = std::getenv("ORVESSA_TEST_POSTGRES");
        if (!dir || !TestDatabase::postgresServer().empty()) return;
        std::string why = slurp(std::filesystem::path(dir) / "unavailable");
        std::cout << "SKIPPED: PostgreSQL could not start here, so the tests over it do not run: "
                  << (why.empty() ? "no connection string in " + std::string(dir) : why) << std::endl;
        // Leaves the whole process, not just one test, so no test falls back to SQLite during a
        // run meant for PostgreSQL.
        std::exit(kSkipped);
    }
};
// The initializer registers the environment before main runs the tests. GoogleTest takes ownership
// of the object, so nothing here deletes it.
[[maybe_unused]] const auto* postgresRun = ::testing::AddGlobalTestEnvironment(new PostgresRun);

} // namespace

std::string TestDatabase::postgresServer() {
    const char* dir = std::getenv("ORVESSA_TEST_POSTGRES");
    if (!dir) return {};
    return slurp(std::filesystem::path(dir) / "conninfo");
}

// Chooses the database by whether a server string exists. The string has to be in keyword=value
// form, since dbname is appended to it.
TestDatabase::TestDatabase(const std::filesystem::path& dir) {
    std::string server = postgresServer();
    if (server.empty()) {
        target_ = (dir / "test.db").string();
        return;
    }
    std::random_device rd;
    // The leading letter makes the name a valid SQL identifier without quotes; the two random
    // numbers keep parallel test processes apart.
    name_ = "t" + std::to_string(rd()) + std::to_string(rd());
    auto admin = store::openPostgres(server + " dbname=postgres");
    // PostgreSQL lets a new database differ from the template's encoding and locale only when it
    // copies template0. The C collation sorts by bytes, as SQLite does by default.
    admin->exec("CREATE DATABASE " + name_ + " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'");
    target_ = server + " dbname=" + name_;
}

// An empty name_ means the SQLite file, which goes with the test's folder. FORCE ends sessions
// still open on the database, which would otherwise block the drop. A destructor must not throw,
// so an error becomes a test failure instead.
TestDatabase::~TestDatabase() {
    if (name_.empty()) return;
    try {
        auto admin = store::openPostgres(postgresServer() + " dbname=postgres");
        admin->exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception& e) { ADD_FAILURE() << "could not drop the test database: " << e.what(); }
}

// The text must be a date and time that parseDateTime accepts, because the result is dereferenced
// unchecked.
CivilSeconds at(const char* dateTime) { return parseDateTime(dateTime)->seconds(); }

// The order matters: secrets before seed() hashes a password, the database before the store that
// opens it, and the rows before the server can answer a request.
TestServer::TestServer() : now_(at("2015-03-08 09:00")) {
    initSecrets();
    spdlog::set_level(spdlog::level::warn);
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("orvessa-server-test-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_ / "media" / "images" / "technician");
    {
        // The inner scope closes the file, so its bytes are on disk before the server can be asked
        // for it.
        std::ofstream photo(dir_ / "media" / "images" / "technician" / "1.jpg", std::ios::binary);
        photo << "\xFF\xD8\xFF\xE0 not really a picture";
    }
    db_ = std::make_unique<TestDatabase>(dir_);
    // The clock is read through this object on each call, so now_ has to outlive the store; it is
    // declared before store_ for that.
    store_ = std::make_unique<store::Store>(db_->target(), [this] { return now_.load(); });
    seed();
    http::Settings settings;
    settings.mediaDir = (dir_ / "media").string();
    settings.threads = 16;
    settings.simulatedPayments = true;
    server_ = std::make_unique<BookingServer>(*store_, settings);
    // Port 0 lets the system pick a free port, and bind returns the one it got. Binding before the
    // thread starts means port_ is set before anyone reads it.
    port_ = server_->bind("127.0.0.1", 0);
    thread_ = std::thread([this] { server_->serve(); });
    while (!server_->running()) std::this_thread::yield();
}

// serve() has to return before the join can finish. The server holds a reference to the store and
// the store has the database open, so each is destroyed before what it uses. The error_code
// overload keeps a failed removal from throwing out of the destructor.
TestServer::~TestServer() {
    server_->stop();
    thread_.join();
    server_.reset();
    store_.reset();
    db_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

// A request that got no response leaves status 0 and a null body. Text that is not JSON does not
// throw: body becomes a discarded value, and raw still holds the text.
Answer toAnswer(const httplib::Result& res) {
    Answer a;
    if (!res) return a;
    a.status = res->status;
    a.raw = res->body;
    a.setCookie = res->get_header_value("Set-Cookie");
    a.body = json::parse(res->body, nullptr, false);
    return a;
}

// Each call makes its own client, so no connection or cookie carries over from one request to the
// next.
Answer getOn(int port, const std::string& path, const std::string& cookie, const httplib::Headers& extra) {
    httplib::Client client("127.0.0.1", port);
    httplib::Headers headers = extra;
    if (!cookie.empty()) headers.emplace("Cookie", cookie);
    return toAnswer(client.Get(path, headers));
}

int connectTo(int port, const char* from, int receiveBuffer) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Before the connection, so the window it offers is small from the start.
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    // The port stays 0, so the system picks the source port and only the source address is fixed.
    sockaddr_in source{};
    source.sin_family = AF_INET;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Without from there is nothing to bind. Otherwise the text must parse as an IPv4 address and
    // the bind must succeed, or the connection is not tried.
    bool bound = !from || (::inet_pton(AF_INET, from, &source.sin_addr) == 1 &&
                           ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0);
    if (!bound || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    // 60 seconds for a single send or receive, so a silent server fails a test instead of hanging
    // it.
    timeval tv{60, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    return fd;
}

// Finds a line such as "VmHWM:    5124 kB" and returns 5124: stol skips the blanks and stops at
// the unit. Gives -1 where there is no such file or line.
long peakKib() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Writing 5 to this Linux file resets the peak resident size. The flush forces the write now, so a
// refusal shows in the stream's state; a file that did not open gives false too.
bool resetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

void moreFiles() {
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    // A process may raise its soft limit up to the hard one without privileges.
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
}

// Uses the steady clock, so a change of the system time cannot stretch or cut the wait. The
// condition is asked once more after the deadline, as it may have come true during the last sleep.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// send may take only part of the data, so the loop goes on from what was accepted. MSG_NOSIGNAL
// turns a closed peer into an error return; the default SIGPIPE would kill the test process.
bool sendAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// An orderly close, an error and the receive timeout all end the loop alike, and what arrived
// before is returned.
std::string readToEnd(int fd) {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
}

// Names and values are percent-encoded, and a name given twice in vars appears twice. Without
// variables there is no question mark.
std::string operationPath(const std::string& operation, const Vars& vars) {
    httplib::Params params(vars.begin(), vars.end());
    std::string path = "/massagist/" + operation;
    if (!params.empty()) path += "?" + httplib::detail::params_to_query_str(params);
    return path;
}

// Keeps what stands before the first semicolon: "name=abc; Path=/" gives "name=abc". Without a
// semicolon the whole text is kept, so an empty header gives "".
std::string sessionOf(const Answer& loginAnswer) {
    return loginAnswer.setCookie.substr(0, loginAnswer.setCookie.find(';'));
}

std::string str(std::int64_t v) { return std::to_string(v); }

// get() waits for each answer and empties its future, so a list can be tallied once. Each body
// must be a JSON object, since value() throws on other types.
RaceTally tally(std::vector<std::future<Answer>>& answers, const std::string& refusal) {
    RaceTally t;
    for (auto& a : answers) {
        auto answer = a.get();
        if (answer.body.value("message", "") == "1")
            ++t.saved;
        else if (answer.body.value("cause", "") == refusal)
            ++t.refused;
        else
            t.other.push_back(answer.raw);
    }
    return t;
}

// An option or tech of 0 stands for the fixture's own, massage60 and near.
Vars bookingVars(const Fixture& f, const std::string& time, const std::string& mony, std::int64_t option,
                 std::int64_t tech, const std::string& ccId) {
    return {{"time", time},
            {"tId", str(tech ? tech : f.near)},
            {"addressId", str(f.aliceHome)},
            {"projectId", str(option ? option : f.massage60)},
            {"cId", str(f.alice)},
            {"ccId", ccId},
            {"mony", mony},
            {"isWeixin", "0"}};
}

Answer TestServer::getPath(const std::string& path, const std::string& cookie) { return getOn(port_, path, cookie); }

Answer TestServer::get(const std::string& operation, const Vars& vars, const std::string& cookie) {
    return getPath(operationPath(operation, vars), cookie);
}

// A failed login is not reported here: without a Set-Cookie header the result is "", which later
// requests treat as no session.
std::string TestServer::login(const std::string& phone, const std::string& password) {
    return sessionOf(get("customer_login.action", {{"phoneNum", phone}, {"password", password}}));
}

// Later rows need the ids of earlier ones, so the order is kinds, projects, technicians,
// customers, addresses, then coupons and orders. Ids that tests refer to are kept in fx_.
void TestServer::seed() {
    // Password hashing is slow by design, so one hash at the lowest cost is shared by all the
    // accounts.
    auto hash = hashPassword(Fixture::password, PasswordCost::minimum());
    auto now = now_.load();
    std::string all;
    // Half-hour starts from 10:00 past midnight: i = 27 gives 23:30, i = 28 gives 1440 % 1440 = 0,
    // so 00:00, and i = 32 gives 02:00.
    for (int i = 0; i < 33; ++i) {
        int m = (600 + i * 30) % 1440;
        char buf[8];
        std::snprintf(buf, sizeof buf, "%02d:%02d", m / 60, m % 60);
        all += (i ? "," : "") + std::string(buf);
    }
    store_->db.write([&](store::Connection& c) {
        SeedStore::city(c, "sh", "上海", 121.47, 31.23, 1);
        SeedStore::city(c, "bj", "北京", 116.40, 39.90, 2);
        SeedStore::district(c, "sh", "杨浦区", 121.526, 31.2595);
        SeedStore::district(c, "sh", "黄浦区", 121.4903, 31.2222);
        fx_.kind = SeedStore::kind(c, "全身按摩", "images/kind/1.jpg", 1);
        auto facialKind = SeedStore::kind(c, "面部护理", "images/kind/2.jpg", 2);
        SeedStore::cityKind(c, "sh", fx_.kind);
        SeedStore::cityKind(c, "sh", facialKind);
        SeedStore::cityKind(c, "bj", fx_.kind);
        fx_.massage = SeedStore::projectkk(c, fx_.kind, "中式推拿", "images/projectkk/p1w.jpg",
                                           "images/projectkk/p1.jpg", "@text好##p1a.jpg", 1);
        fx_.facial = SeedStore::projectkk(c, facialKind, "补水焕颜", "images/projectkk/p2w.jpg",
                                          "images/projectkk/p2.jpg", "补水", 1);
        // Prices are in fen: 19800 is 198 yuan and 28850 is 288.50.
        fx_.massage60 = SeedStore::project(c, fx_.massage, 60, 19800);
        fx_.massage90 = SeedStore::project(c, fx_.massage, 90, 28850);
        fx_.facial60 = SeedStore::project(c, fx_.facial, 60, 23800);

        // All technicians share the one photo the constructor wrote; the other picture paths in
        // this fixture have no file behind them.
        auto tech = [&](const char* phone, const char* name, const char* city, double lng, double lat,
                        const std::string& work, std::optional<int> stars, int orders) {
            store::NewTechnician t;
            t.phone = phone;
            t.passwordHash = hash;
            t.name = name;
            t.photo = "images/technician/1.jpg";
            t.introduce = std::string(name) + "的简介";
            t.serverRange = "杨浦区";
            t.workTime = work;
            t.cityId = city;
            t.starLevel = stars;
            t.orderCount = orders;
            t.longitude = lng;
            t.latitude = lat;
            return SeedStore::technician(c, t, now);
        };
        // Distances from the customer's position (121.5, 31.3): near about 1.1 km, dayShift about 11 km.
        fx_.near = tech(Fixture::nearPhone, "近处", "sh", 121.51, 31.306, all, 5, 12);
        // The times leave a gap from 12:00 to 18:00, and the star level is absent rather than
        // zero.
        fx_.dayShift = tech(Fixture::dayShiftPhone, "白班", "sh", 121.40, 31.26, "10:00,10:30,11:00,11:30,12:00,18:00",
                            std::nullopt, 3);
        fx_.facialOnly = tech("13900000013", "面护", "sh", 121.50, 31.30, all, 4, 7);
        fx_.beijing = tech("13900000014", "北京", "bj", 116.40, 39.90, all, 4, 1);
        // facialOnly does not offer the massage; beijing does, but in another city.
        SeedStore::technicianProject(c, fx_.near, fx_.massage);
        SeedStore::technicianProject(c, fx_.dayShift, fx_.massage);
        SeedStore::technicianProject(c, fx_.facialOnly, fx_.facial);
        SeedStore::technicianProject(c, fx_.beijing, fx_.massage);

        store::NewCustomer alice;
        alice.phone = Fixture::alicePhone;
        alice.passwordHash = hash;
        alice.name = "Alice";
        alice.sex = "女";
        // 123.45 yuan, less than the cheapest seeded option costs.
        alice.balanceFen = 12345;
        fx_.alice = SeedStore::customer(c, alice, now);
        store::NewCustomer bob;
        bob.phone = Fixture::bobPhone;
        bob.passwordHash = hash;
        bob.sex = "1";
        fx_.bob = SeedStore::customer(c, bob, now);
        fx_.aliceHome = SeedStore::address(c, fx_.alice, "Alice", Fixture::alicePhone, "上海市 杨浦区 国定路1号", now);
        // This address stops after the district and ends in two blanks, unlike Alice's full one.
        fx_.bobHome = SeedStore::address(c, fx_.bob, "Bob", Fixture::bobPhone, "上海市 黄浦区  ", now);

        store::NewCoupons amount;
        amount.code = "518518";
        amount.name = "新人礼券";
        amount.valueFen = 2000;
        amount.lmtFen = 10000;
        amount.endTime = at("2015-12-31 23:59:59");
        auto amountId = SeedStore::coupons(c, amount);
        store::NewCoupons rate;
        rate.name = "折扣券";
        rate.type = 1;
        rate.ratePermille = 800;
        rate.endTime = at("2015-12-31 23:59:59");
        auto rateId = SeedStore::coupons(c, rate);
        // The first two copies carry no end time of their own and differ in the used flag.
        fx_.aliceCopyViable = SeedStore::customerCoupon(c, fx_.alice, amountId, std::nullopt, false, now);
        fx_.aliceCopyUsed = SeedStore::customerCoupon(c, fx_.alice, rateId, std::nullopt, true, now);
        store::NewCoupons old;
        old.name = "旧券";
        old.valueFen = 500;
        old.endTime = at("2015-12-31 23:59:59");
        auto oldId = SeedStore::coupons(c, old);
        // The kind lasts; this copy ran out.
        fx_.aliceCopyExpired = SeedStore::customerCoupon(c, fx_.alice, oldId, at("2015-03-01 23:59:59"), false, now);

        // Reads the address ids in fx_, so both addresses must exist by now. No discount is
        // applied: baseFen and monyFen are equal.
        auto order = [&](std::int64_t customer, std::int64_t techId, std::int64_t option, int minutes, std::int64_t fen,
                         const char* start, int state, const char* num) {
            store::NewOrder o;
            o.orderNum = num;
            o.customerId = customer;
            o.technicianId = techId;
            o.projectId = option;
            o.addressId = customer == fx_.alice ? fx_.aliceHome : fx_.bobHome;
            o.contactName = customer == fx_.alice ? "Alice" : "Bob";
            o.contactPhone = customer == fx_.alice ? Fixture::alicePhone : Fixture::bobPhone;
            o.addr = "上海市 杨浦区 国定路1号";
            o.startAt = at(start);
            o.minutes = minutes;
            o.baseFen = o.monyFen = fen;
            o.state = state;
            o.createdAt = at("2015-03-01 12:00");
            // Only state 1 gets a finish time. Order N3 starts at 08:00 and lasts 60 minutes, so
            // it ends at 09:00, exactly where the clock stands.
            if (state == 1) o.finishedAt = o.startAt.value() + minutes * 60;
            return SeedStore::order(c, o);
        };
        // Apart from N3 the orders start after the fixture's 09:00. Alice's are all with near and
        // Bob's with dayShift, so each technician has booked time to collide with.
        fx_.paidOrder = order(fx_.alice, fx_.near, fx_.massage90, 90, 28850, "2015-03-08 14:00", -1, "N1");
        fx_.cancelledOrder = order(fx_.alice, fx_.near, fx_.massage60, 60, 19800, "2015-03-08 18:00", -2, "N2");
        fx_.finishedOrder = order(fx_.alice, fx_.near, fx_.massage60, 60, 19800, "2015-03-08 08:00", 1, "N3");
        fx_.bobOrder = order(fx_.bob, fx_.dayShift, fx_.massage60, 60, 19800, "2015-03-09 11:00", -3, "N4");
        fx_.underWay = order(fx_.bob, fx_.dayShift, fx_.massage60, 60, 19800, "2015-03-08 10:00", 0, "N5");
        // Three different scores, so a mix-up between them would show.
        SeedStore::comment(c, fx_.finishedOrder, fx_.alice, fx_.near, "很好", 5, 4, 3, at("2015-03-08 08:30"));

        fx_.lesson = SeedStore::notice(c, "课程一", "@text内容##n1a.jpg", "images/notice/n1.jpg", 1, now);
        SeedStore::notice(c, "课程二", "文字", "images/notice/n2.jpg", 2, now);
        SeedStore::picture(c, 0, "images/picture/guide1.jpg", 0, "", 1);
        SeedStore::picture(c, 0, "images/picture/splash.jpg", 1, "", 2);
        SeedStore::picture(c, 1, "images/picture/banner1.jpg", 0, "https://example.com/a", 1);
        SeedStore::picture(c, 1, "images/picture/banner2.jpg", 0, "", 2);
        SeedStore::collectTechnician(c, fx_.alice, fx_.near, now);
        SeedStore::collectProject(c, fx_.alice, fx_.massage, now);
    });
}

// The four sessions are opened once and shared, and rows a test changes stay changed for the rest
// of the suite.
void ServerSuite::SetUpTestSuite() {
    server_ = std::make_unique<TestServer>();
    alice_ = server_->login(Fixture::alicePhone);
    bob_ = server_->login(Fixture::bobPhone);
    near_ = server_->login(Fixture::nearPhone);
    dayShift_ = server_->login(Fixture::dayShiftPhone);
}

// Stops the server now rather than at process exit. The cookies keep their old text until the next
// suite logs in again.
void ServerSuite::TearDownTestSuite() { server_.reset(); }

} // namespace orvessa::testing
