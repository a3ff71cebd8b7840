// Two real orvessa-server instances over one PostgreSQL database behind haproxy, started by
// scripts/cluster over the fixture's database: what one instance knows, the other knows, and the
// database keeps the rules when requests race over both.

#include "TestServer.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <future>
#include <random>
#include <set>
#include <sstream>

namespace orvessa::testing {
namespace {

namespace fs = std::filesystem;

// A day after today in the server's terms ("2027-1-5"), and a start on it ("2027-1-5 20:00:00").
std::string dayFromNow(int days) {
    std::time_t t = std::time(nullptr) + days * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so a tm_year of 127, a tm_mon of 0 and a tm_mday
    // of 5 give "2027-1-5", without leading zeros.
    return std::to_string(tm.tm_year + 1900) + "-" + std::to_string(tm.tm_mon + 1) + "-" + std::to_string(tm.tm_mday);
}
std::string startOn(int days, const char* hourMinute) { return dayFromNow(days) + " " + hourMinute + ":00"; }

// A GET from another loopback address (all of 127/8 is this machine), so the proxy sees another
// client; the answer's body.
std::string getFrom(const char* source, int port, const std::string& path, const std::string& extraHeaders = "") {
    int fd = connectTo(port, source);
    std::string answer;
    // Connection: close makes the server end the connection after its answer, so readToEnd comes
    // back instead of waiting on a kept connection. The blank line follows extraHeaders directly,
    // so each extra header must bring its own \r\n.
    if (fd >= 0 && sendAll(fd, "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + extraHeaders + "\r\n"))
        answer = readToEnd(fd);
    if (fd >= 0) ::close(fd);
    // The first blank line ends the headers, and the 4 below skips its four bytes. Without one the
    // whole text is returned, and a failed connection gives an empty string.
    auto body = answer.find("\r\n\r\n");
    return body == std::string::npos ? answer : answer.substr(body + 4);
}

// Each test gets a database, two instances and a front of its own. base_ supplies the database,
// the directory and the fixture's ids, while requests go to the script's processes. A test can
// therefore act over HTTP and then check the rows directly through base_->store().
class Cluster : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip comes before anything is made. gtest calls TearDown even then, and started_,
        // still false, keeps it from stopping a cluster that was never started.
        if (TestDatabase::postgresServer().empty())
            GTEST_SKIP() << "needs the test run's PostgreSQL server (ORVESSA_TEST_POSTGRES)";
        base_ = std::make_unique<TestServer>();
        dir_ = base_->dir() / "cluster";
        std::string cmd = std::string(ORVESSA_CLUSTER_SCRIPT) + " up 2 --dir '" + dir_.string() + "' --server '" +
                          ORVESSA_SERVER_BINARY + "' --db '" + base_->databaseTarget() +
                          "' -- --password-cost minimum --booking-days 30 >'" + (base_->dir() / "up.out").string() +
                          "' 2>&1";
        // Set before the script runs, so that a cluster that came up only in part is taken down
        // too when the assertion below fails.
        started_ = true;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << slurp(base_->dir() / "up.out");
        std::ifstream state(dir_ / "state");
        std::string kind;
        int pid = 0, port = 0;
        // Each entry of the state file is a kind, a pid and a port, and reading ends at the first
        // entry that does not fit. The order of the server entries decides which one is instance 0
        // and which is instance 1.
        while (state >> kind >> pid >> port) {
            if (kind == "server") instances_.push_back({pid, port});
            if (kind == "haproxy") front_ = port;
        }
        ASSERT_EQ(instances_.size(), 2u);
        ASSERT_GT(front_, 0);
    }
    void TearDown() override {
        if (!started_) return;
        std::string cmd = std::string(ORVESSA_CLUSTER_SCRIPT) + " down --dir '" + dir_.string() + "' >/dev/null 2>&1";
        // base_ is destroyed only after TearDown, so the cluster stops while its database and
        // directory still exist. The script must also succeed when one instance is already dead,
        // as after the SIGKILL test.
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    static std::string slurp(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    const Fixture& fx() const { return base_->fx(); }
    int instancePort(int i) const { return instances_.at(static_cast<std::size_t>(i)).port; }
    Answer on(int port, const std::string& operation, const Vars& vars, const std::string& cookie = "") {
        return getOn(port, operationPath(operation, vars), cookie);
    }
    std::string login(int port, const std::string& phone) {
        return sessionOf(on(port, "customer_login.action", {{"phoneNum", phone}, {"password", Fixture::password}}));
    }
    Vars booking(const std::string& start, std::int64_t option, const char* mony) {
        return bookingVars(fx(), start, mony, option);
    }
    // Runs a query with exactly one placeholder and returns the first column of its first row. No
    // row gives -1, which none of the callers expects, so a missing row fails their checks. The
    // statement is declared after the connection and is therefore destroyed before it.
    std::int64_t scalar(const std::string& sql, std::int64_t arg) {
        auto c = base_->store().db.acquire();
        auto st = c->prepare(sql);
        st.with(arg);
        return st.step() ? st.integer(0) : -1;
    }

    // The port is where requests go, and the pid lets a test kill that one process.
    struct Instance {
        int pid, port;
    };
    std::unique_ptr<TestServer> base_;
    fs::path dir_;
    bool started_ = false;
    std::vector<Instance> instances_;
    int front_ = 0;
};

TEST_F(Cluster, SessionAndCodeLimitHoldOnEveryInstance) {
    // A login made on one instance is valid on the other and through the front.
    auto cookie = login(instancePort(0), Fixture::alicePhone);
    ASSERT_FALSE(cookie.empty());
    Vars list{{"cId", str(fx().alice)}, {"state", "-1"}, {"page", "1"}, {"rows", "10"}};
    EXPECT_EQ(on(instancePort(1), "orderform_pageQueryByCustomerAndState", list, cookie).body["message"], "1");
    EXPECT_EQ(on(front_, "orderform_pageQueryByCustomerAndState", list, cookie).body["message"], "1");
    // The forged cookie shows that the answers above depend on the session, and that the second
    // instance does not simply accept whatever it is given.
    EXPECT_EQ(on(instancePort(1), "orderform_pageQueryByCustomerAndState", list, "sid=forged").body["cause"],
              "请先登录");

    // One code a minute per number, whichever instance is asked.
    const std::string text = "【Sorvia】注册验证码：1234。请勿将验证码告知他人并确认是您本人操作。";
    Vars send{{"phoneNum", "13712345670"}, {"msg", text}};
    EXPECT_EQ(on(instancePort(0), "customer_sendMessage", send).body["message"], "1");
    // This request goes to the other instance, so a limit counted in one process's memory alone
    // would let it through.
    EXPECT_EQ(on(instancePort(1), "customer_sendMessage", send).body["cause"], "发送过于频繁，请稍后再试");

    // A logout on one instance ends the session on the other and at the front.
    EXPECT_EQ(on(instancePort(1), "customer_logout", {}, cookie).body["message"], "1");
    EXPECT_EQ(on(instancePort(0), "orderform_pageQueryByCustomerAndState", list, cookie).body["cause"], "请先登录");
    EXPECT_EQ(on(front_, "orderform_pageQueryByCustomerAndState", list, cookie).body["cause"], "请先登录");
}

TEST_F(Cluster, ParallelBookingsOverBothInstancesMakeOneOrderPerSlot) {
    auto cookie = login(front_, Fixture::alicePhone);
    struct Case {
        const char* what;
        // With two options, even i takes the first and goes to instance 0, while odd i takes the
        // second and goes to instance 1. In the second case the 60 and 90 minute bookings thus
        // always meet from different processes, and only the shared database can decide between
        // them.
        std::vector<std::pair<std::int64_t, const char*>> options; // option and its price, in turn
    } cases[] = {
        {"fifty bookings of one slot", {{fx().massage60, "198"}}},
        {"60 minutes at 10:00 against 90 at 10:30", {{fx().massage60, "198"}, {fx().massage90, "288.5"}}},
    };
    int day = 3;
    for (const auto& c : cases) {
        // The cases use days 4 and 5, so the order left by the first cannot block a booking of the
        // second.
        ++day;
        constexpr int n = 50;
        std::vector<std::future<Answer>> answers;
        for (int i = 0; i < n; ++i) {
            const auto& [option, mony] = c.options[static_cast<std::size_t>(i) % c.options.size()];
            // 60 minutes from 10:00 run to 11:00 and overlap a start at 10:30, although the two
            // start times differ.
            std::string start = startOn(day, option == fx().massage90 ? "10:30" : "10:00");
            int port = instancePort(i % 2);
            // launch::async gives each request its own thread; a deferred call would run only when
            // its result is fetched, one after another. The cookie may be captured by reference
            // because it outlives the futures.
            answers.push_back(
                std::async(std::launch::async, [this, port, start, option = option, mony = mony, &cookie] {
                    return on(port, "orderform_saveOrderform", booking(start, option, mony), cookie);
                }));
        }
        auto t = tally(answers, kSlotTaken);
        EXPECT_EQ(t.saved, 1) << c.what;
        EXPECT_EQ(t.refused, n - 1) << c.what;
        for (const auto& raw : t.other) ADD_FAILURE() << c.what << ": " << raw;
    }
    // One order from each of the two cases. The lower bound on start_at leaves out orders with
    // earlier starts.
    EXPECT_EQ(scalar("SELECT count(*) FROM orderform WHERE technician_id = ? AND start_at > 1600000000", fx().near), 2);
}

TEST_F(Cluster, PayingOneOrderTwiceInParallelChargesOnce) {
    // 100000 fen would cover five payments of 19800, so a second charge could not go unnoticed for
    // lack of money.
    base_->store().db.write([&](store::Connection& c) {
        c.prepare("UPDATE customer SET balance_fen = 100000 WHERE id = ?").with(fx().alice).run();
    });
    auto cookie = login(front_, Fixture::alicePhone);
    auto saved =
        on(instancePort(0), "orderform_saveOrderform", booking(startOn(2, "20:00"), fx().massage60, "198"), cookie);
    ASSERT_EQ(saved.body["message"], "1") << saved.raw;
    std::string id = saved.body["orderform"]["id"];
    std::vector<std::future<Answer>> answers;
    for (int i = 0; i < 20; ++i)
        answers.push_back(std::async(std::launch::async, [this, i, id, &cookie] {
            return on(instancePort(i % 2), "orderform_beforeStart", {{"id", id}}, cookie);
        }));
    int paid = 0;
    // An answer without a message counts as not paid, and each "1" adds one.
    for (auto& a : answers) paid += a.get().body.value("message", "") == "1";
    EXPECT_EQ(paid, 1);
    // One charge leaves 80200 fen; a second would leave 60400.
    EXPECT_EQ(scalar("SELECT balance_fen FROM customer WHERE id = ?", fx().alice), 100000 - 19800);
    EXPECT_EQ(scalar("SELECT count(*) FROM payment WHERE orderform_id = ?", std::stoll(id)), 1);
}

TEST_F(Cluster, KilledInstanceLosesNoAcknowledgedOrder) {
    auto cookie = login(front_, Fixture::alicePhone);
    // Distinct slots over several days, booked by eight clients on the second instance until
    // it is killed midway.
    std::vector<std::string> starts;
    // Three days of 24 half-hour steps, 10:00 to 21:30, give 72 starts. Neighbouring 60 minute
    // bookings overlap, so some are refused even while the instance is alive.
    for (int day = 10; day < 13; ++day)
        for (int half = 0; half < 24; ++half) {
            char hm[8];
            std::snprintf(hm, sizeof hm, "%02d:%02d", 10 + half / 2, half % 2 ? 30 : 0);
            starts.push_back(startOn(day, hm));
        }
    std::atomic<std::size_t> next{0};
    std::atomic<int> acknowledged{0};
    std::mutex m;
    std::set<std::string> ids;
    auto client = [&] {
        // The atomic increment hands each index to one client only, so no start is tried twice.
        // After the kill the clients run through the rest with failed requests and end by
        // themselves.
        for (std::size_t i; (i = next++) < starts.size();) {
            auto a = on(instancePort(1), "orderform_saveOrderform", booking(starts[i], fx().massage60, "198"), cookie);
            // Once the instance is gone the connection fails and there is no answer.
            if (!a.body.is_object() || a.body.value("message", "") != "1") continue;
            // The id goes into the set before the counter rises, so once the main thread sees 10
            // acknowledged orders their ids are recorded.
            std::lock_guard lock(m);
            ids.insert(a.body["orderform"]["id"].get<std::string>());
            ++acknowledged;
        }
    };
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i) clients.emplace_back(client);
    while (acknowledged < 10 && next < starts.size()) std::this_thread::yield();
    // SIGKILL cannot be caught, so the instance gets no chance to finish or flush anything.
    ASSERT_EQ(::kill(instances_[1].pid, SIGKILL), 0);
    // After the joins no client touches ids any more, so it is read below without the lock.
    for (auto& t : clients) t.join();
    ASSERT_GE(ids.size(), 10u);
    // scalar gives -1 when the order is missing, has another price or lacks its number, so a
    // single comparison with -3 covers all of these.
    for (const auto& id : ids) {
        // Present, whole (its number names it) and unpaid, as acknowledged.
        EXPECT_EQ(
            scalar("SELECT state FROM orderform WHERE id = ? AND mony_fen = 19800 AND order_num <> ''", std::stoll(id)),
            -3)
            << id;
    }
    // The other instance and the front go on serving.
    EXPECT_EQ(getOn(front_, "/ready").status, 200);
    // Day 14 lies after the days booked above, so this start cannot collide with an order made
    // before the kill.
    EXPECT_EQ(
        on(instancePort(0), "orderform_saveOrderform", booking(startOn(14, "20:00"), fx().massage60, "198"), cookie)
            .body["message"],
        "1");
}

TEST_F(Cluster, WrongLoginsThroughTheFrontLockTheClientNotTheFront) {
    // Hides the fixture's login, because here the source address matters and the request must pass
    // through the front. Parsing is told not to throw on a body that is not JSON.
    auto login = [&](const char* source, const std::string& phone, const std::string& password,
                     const std::string& extra = "") {
        auto body =
            getFrom(source, front_,
                    operationPath("customer_login.action", {{"phoneNum", phone}, {"password", password}}), extra);
        return json::parse(body, nullptr, false);
    };
    // 20 wrong logins (the default limit), each on another number, from one client.
    for (int i = 0; i < 20; ++i) login("127.0.0.2", "137000000" + std::to_string(10 + i), "wrong");
    const std::string locked = "密码错误次数过多，请15分钟后再试";
    EXPECT_EQ(login("127.0.0.2", Fixture::bobPhone, Fixture::password)["cause"], locked);
    // A forwarded-for of its own does not make it another client.
    EXPECT_EQ(login("127.0.0.2", Fixture::bobPhone, Fixture::password, "X-Forwarded-For: 198.51.100.7\r\n")["cause"],
              locked);
    // Another client through the same front logs in.
    EXPECT_EQ(login("127.0.0.3", Fixture::bobPhone, Fixture::password)["message"], "1");
}

} // namespace
} // namespace orvessa::testing
