// orvessa-server-load: the booking side of the server's load benchmarks (bench/server/scale.sh).
//
//   seed --db TARGET [--technicians N] [--orders N]
//       a new demo database (SQLite file or PostgreSQL connection string) with N more technicians
//       who take every start, and N more finished orders of the demo customer; the demo
//       technician's password is the customer's
//   book --url BASE[,BASE...] --clients C --seconds S --password P
//       the demo customer books distinct slots (a quote, then the save) with C clients spread over
//       the addresses; prints orders/s and the 50th and 99th percentile of one booking
//   raw --db TARGET --clients C --seconds S
//       the same order row inserted directly, one transaction per row: the database's own rate

#include "BenchData.h"
#include "seed/DemoSeed.h"
#include "store/SeedStore.h"
#include "util/Secrets.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

using namespace orvessa;
using Clock = std::chrono::steady_clock;

namespace {

// Pairs are read from argv[2] on, as argv[1] is the command. Keys keep their dashes ("--db"), a
// repeated key takes its last value, and a trailing key without a value is dropped.
std::map<std::string, std::string> options(int argc, char** argv) {
    std::map<std::string, std::string> o;
    for (int i = 2; i + 1 < argc; i += 2) o[argv[i]] = argv[i + 1];
    return o;
}

// Without a fallback the option is required: its absence throws, and main turns that into a
// message and exit code 1.
std::string get(const std::map<std::string, std::string>& o, const char* key, const char* fallback = nullptr) {
    auto it = o.find(key);
    if (it != o.end()) return it->second;
    if (!fallback) throw std::runtime_error(std::string("missing ") + key);
    return fallback;
}

struct Split {
    std::string host;
    int port;
};
Split splitUrl(const std::string& url) {
    // http://HOST:PORT[/...]
    auto rest = url.substr(url.find("//") + 2);
    auto colon = rest.find(':');
    auto slash = rest.find('/', colon);
    return {rest.substr(0, colon), std::stoi(rest.substr(colon + 1, slash - colon - 1))};
}

// The technicians are a run of consecutive ids beginning at firstTechnician; slotStart and
// rawCommand reach one by adding a remainder below the count. The field order matters to the brace
// initialisation in bookCommand.
struct Lot {
    std::int64_t firstTechnician, technicians, option;
    util::Fen price;
};

// The bench technicians and the option they book (the first 60-minute option).
Lot lotOf(store::Store& st) {
    // Only the lowest id and the count are read, so the rows with a 137 phone must have ids
    // without gaps. Ordering by id makes each call on the same data pick the same option.
    return st.db.read([&](store::Connection& c) {
        Lot l{};
        auto t = c.prepare("SELECT min(id), count(*) FROM technician WHERE phone LIKE '137%'");
        t.step();
        l.firstTechnician = t.integer(0);
        l.technicians = t.integer(1);
        auto p = c.prepare("SELECT id, price_fen FROM project WHERE minutes = 60 ORDER BY id LIMIT 1");
        p.step();
        l.option = p.integer(0);
        l.price = p.integer(1);
        return l;
    });
}

// 19805 fen becomes "198.05"; the two-digit padding keeps the zero. Meant for amounts that are not
// negative.
std::string yuanText(util::Fen f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld.%02lld", static_cast<long long>(f / 100), static_cast<long long>(f % 100));
    return buf;
}

// Sorts the caller's vector in place and takes the value at index p * size, rounded down: of 10
// values, 0.99 gives index 9, the largest. The min keeps p = 1 inside the vector, and an empty one
// gives 0.
double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

int seedCommand(const std::map<std::string, std::string>& o) {
    util::initSecrets();
    store::Store st(get(o, "--db"), util::systemNow);
    seed::DemoAccounts accounts;
    accounts.cost = util::PasswordCost::minimum();
    accounts.customerPassword = get(o, "--password", "bench-pass");
    accounts.technicianPassword = accounts.customerPassword;
    seed::seedDemo(st, get(o, "--media", "/tmp/orvessa-bench-media"), accounts);
    int technicians = std::stoi(get(o, "--technicians", "300"));
    // The technicians go in before the orders, which are spread over all technicians present, and
    // before lotOf, which looks them up.
    bench::addTechnicians(st, technicians);
    bench::addOrders(st, std::stoll(get(o, "--orders", "0")));
    // Client i of the book command logs in as bench customer i, so this count limits its
    // --clients, and both commands need the same --password.
    bench::addCustomers(st, std::stoi(get(o, "--customers", "64")), accounts.customerPassword);
    auto lot = lotOf(st);
    // These are the values book wants as --first-technician, --technicians, --option and
    // --price-fen. The range includes its last id, while --technicians takes the count: 5..304
    // means 300.
    std::cout << "technicians " << lot.firstTechnician << ".." << lot.firstTechnician + lot.technicians - 1
              << " option " << lot.option << " price " << lot.price << "\n";
    return 0;
}

// Starts on the booking grid, one after another: technician, then start, then day.
util::CivilSeconds slotStart(std::int64_t k, const Lot& lot, std::int64_t& technician) {
    // Different k never share both technician and start. With 300 technicians, k = 3725 gives the
    // technician at 125 and slot 12, which is 10:00 on the second day.
    technician = lot.firstTechnician + k % lot.technicians;
    std::int64_t slot = k / lot.technicians;
    util::CivilSeconds tomorrow = util::DateTime::fromSeconds(util::systemNow() + util::kDay).date().seconds();
    // Twelve whole hours a day (10:00 to 21:00), so no booking overlaps the next.
    return tomorrow + (slot / 12) * util::kDay + (10 + slot % 12) * util::kHour;
}

// Works over HTTP alone, so the lot comes from options. All client threads draw slots from one
// counter, keep their own timings and merge them when the stop flag ends their loop.
int bookCommand(const std::map<std::string, std::string>& o) {
    std::vector<Split> targets;
    std::stringstream urls(get(o, "--url"));
    for (std::string u; std::getline(urls, u, ',');) targets.push_back(splitUrl(u));
    int clients = std::stoi(get(o, "--clients", "8"));
    double seconds = std::stod(get(o, "--seconds", "10"));
    // The "next" number printed by one run, given here to a following run on the same day,
    // continues with unused slots.
    std::int64_t offset = std::stoll(get(o, "--offset", "0"));
    Lot lot{std::stoll(get(o, "--first-technician")), std::stoll(get(o, "--technicians")),
            std::stoll(get(o, "--option")), std::stoll(get(o, "--price-fen"))};

    std::string password = get(o, "--password", "bench-pass");
    std::atomic<std::int64_t> next{offset};
    std::atomic<bool> stop{false};
    std::mutex m;
    std::vector<double> latencies;
    std::atomic<int> failures{0};
    auto client = [&](int i) {
        // Clients take the addresses in turn: with two addresses, clients 0, 2, 4 use the first
        // and 1, 3, 5 the second.
        auto& t = targets[static_cast<std::size_t>(i) % targets.size()];
        httplib::Client http(t.host, t.port);
        // The connection is reused between requests, so a booking's time does not normally include
        // setting one up.
        http.set_keep_alive(true);
        // Each client is a customer of its own (bench customers 13600000000 and on).
        char phone[16];
        std::snprintf(phone, sizeof phone, "136%08d", i);
        auto res =
            http.Get(std::string("/massagist/customer_login.action?phoneNum=") + phone + "&password=" + password);
        // With exceptions turned off, a body that is not JSON yields a discarded value, which
        // is_object() rejects just like the null used when no answer came.
        auto who = res ? nlohmann::json::parse(res->body, nullptr, false) : nlohmann::json();
        if (!who.is_object() || who.value("message", "") != "1") {
            std::lock_guard lock(m);
            std::cerr << "login refused for " << phone << ": " << (res ? res->body : "no answer") << "\n";
            return;
        }
        std::string cookie = res->get_header_value("Set-Cookie");
        // Only the name=value part goes back to the server; the attributes after the first
        // semicolon are dropped.
        cookie = cookie.substr(0, cookie.find(';'));
        std::string customer = who["customer"]["id"];
        httplib::Headers headers{{"Cookie", cookie}};
        auto list = http.Get("/massagist/address_showAddresses?page=1&rows=1&cId=" + customer, headers);
        auto rows = list ? nlohmann::json::parse(list->body, nullptr, false) : nlohmann::json();
        std::string address = rows.is_object() ? rows["pagination"]["rows"][0]["id"].get<std::string>() : "";
        // Timings stay local to the thread, so the shared lock is not taken between bookings.
        std::vector<double> mine;
        // The flag is looked at only between bookings, so one under way when time runs out is
        // still finished and counted.
        while (!stop) {
            std::int64_t technician = 0;
            // The atomic increment hands each slot to one client. A refused slot is not tried
            // again; the next round takes a new one.
            auto start = slotStart(next++, lot, technician);
            std::string time = util::formatDateTime(start);
            // The time covers quote, save and the parsing of both answers. Refused attempts count
            // as failures and leave no timing.
            auto began = Clock::now();
            httplib::Params quote{{"time", time}, {"mony", yuanText(lot.price)}, {"cId", customer}, {"ccId", ""}};
            auto q = http.Get("/massagist/orderform_calculatePrice", quote, headers);
            auto qa = q ? nlohmann::json::parse(q->body, nullptr, false) : nlohmann::json();
            if (!qa.is_object() || qa.value("message", "") != "1") {
                ++failures;
                continue;
            }
            // The save sends the amount the quote returned, not the list price.
            std::ostringstream money;
            money << qa["money"].get<double>();
            httplib::Params save{{"time", time},         {"tId", std::to_string(technician)},
                                 {"addressId", address}, {"projectId", std::to_string(lot.option)},
                                 {"cId", customer},      {"ccId", ""},
                                 {"mony", money.str()},  {"isWeixin", "0"}};
            auto s = http.Get("/massagist/orderform_saveOrderform", save, headers);
            auto sa = s ? nlohmann::json::parse(s->body, nullptr, false) : nlohmann::json();
            if (!sa.is_object() || sa.value("message", "") != "1") {
                // Failed quotes raise the same counter silently, so after three failures of either
                // kind nothing more is printed.
                if (failures++ < 3) std::cerr << "refused: " << (s ? s->body : "no answer") << "\n";
                continue;
            }
            mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
        }
        std::lock_guard lock(m);
        latencies.insert(latencies.end(), mine.begin(), mine.end());
    };
    std::vector<std::thread> threads;
    auto began = Clock::now();
    // The threads hold references to this function's locals, so they must all be joined before it
    // returns.
    for (int i = 0; i < clients; ++i) threads.emplace_back(client, i);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& t : threads) t.join();
    // Taken after the joins, so bookings finished late are matched by their time. The logins at
    // the start are part of it too.
    double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
    double rate = static_cast<double>(latencies.size()) / elapsed;
    double p50 = percentile(latencies, 0.50), p99 = percentile(latencies, 0.99);
    std::printf("orders/s %.0f p50 %.2f p99 %.2f failures %d next %lld\n", rate, p50, p99, failures.load(),
                static_cast<long long>(next.load()));
    return 0;
}

// Skips the server and writes through the store's database layer, with the same thread, stop and
// join pattern as bookCommand.
int rawCommand(const std::map<std::string, std::string>& o) {
    util::initSecrets();
    store::Database db(get(o, "--db"));
    int clients = std::stoi(get(o, "--clients", "8"));
    double seconds = std::stod(get(o, "--seconds", "10"));
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> rows{0};
    // One bench customer per client, as in the bookings.
    std::int64_t firstCustomer = db.read([](store::Connection& c) {
        // Client i writes as this id plus i, so the 136 customers need consecutive ids and there
        // must be at least as many as clients.
        auto st = c.prepare("SELECT min(id) FROM customer WHERE phone LIKE '136%'");
        st.step();
        return st.integer(0);
    });
    // Each row an hour of its own, also against the rows of earlier runs (every order counts
    // towards the first number), as a technician's orders that hold time may not overlap.
    std::atomic<std::int64_t> serial{db.read([](store::Connection& c) {
        auto st = c.prepare("SELECT count(*) FROM orderform");
        st.step();
        return st.integer(0);
    })};
    // A second store is opened just for this lookup and is closed again before the threads start.
    Lot lot = [&] {
        store::Store st(get(o, "--db"), util::systemNow);
        return lotOf(st);
    }();
    auto client = [&](int i) {
        while (!stop) {
            auto k = serial++;
            // The row a booking writes, under a number of its own.
            db.write([&](store::Connection& c) {
                // Row k starts k hours before a point 400 days ago. A technician comes up again
                // only after lot.technicians rows, so with 300 of them the next 60-minute order
                // lies about 300 hours earlier.
                c.prepare(
                     "INSERT INTO orderform (order_num, customer_id, technician_id, project_id, address_id, city_id, "
                     "contact_name, contact_phone, addr, start_at, minutes, base_fen, surcharge_fen, discount_fen, "
                     "mony_fen, on_call, is_weixin, state, created_at) "
                     "VALUES (?, ?, ?, 1, NULL, 'sh', '体验用户', '13800000001', '上海市 杨浦区 国定路300号', ?, 60, "
                     "19800, 0, 0, 19800, 0, 0, -3, ?)")
                    .with("R" + std::to_string(k) + "-" + std::to_string(std::random_device{}()), firstCustomer + i,
                          lot.firstTechnician + k % lot.technicians,
                          util::systemNow() - 400 * util::kDay - k * util::kHour, util::systemNow())
                    .run();
            });
            // Counted once the write has returned, so the rate holds finished rows only.
            ++rows;
        }
    };
    std::vector<std::thread> threads;
    auto began = Clock::now();
    for (int i = 0; i < clients; ++i) threads.emplace_back(client, i);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& t : threads) t.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
    std::printf("rows/s %.0f\n", static_cast<double>(rows.load()) / elapsed);
    return 0;
}

} // namespace

// Exit code 2 means a missing or unknown command, 1 an exception from the command, such as a
// missing option or text where a number is needed.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: orvessa-server-load seed|book|raw OPTIONS (see the source's head)\n";
        return 2;
    }
    try {
        std::string cmd = argv[1];
        auto o = options(argc, argv);
        if (cmd == "seed") return seedCommand(o);
        if (cmd == "book") return bookCommand(o);
        if (cmd == "raw") return rawCommand(o);
        std::cerr << "unknown command " << cmd << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "orvessa-server-load: " << e.what() << "\n";
        return 1;
    }
}
