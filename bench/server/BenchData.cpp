/*
 * Creates a throwaway demo database and fills it with rows in bulk, directly through the store
 * rather than over HTTP. The database object owns its folder and, on PostgreSQL, a database of its
 * own, and removes both when it goes. The fill functions work on a store that has already been
 * seeded: they look up technicians and projects there and write their rows inside db.write calls.
 * Orders are spread over the technicians present at that moment, so technicians added later get
 * none.
 */
#include "BenchData.h"

#include "seed/DemoSeed.h"
#include "store/SeedStore.h"
#include "util/Secrets.h"

#include <cstdlib>
#include <random>
#include <vector>

namespace orvessa::bench {

using namespace util;

// The target is settled first, then the store is opened on it, then the demo data goes in. The
// media folder lies inside dir_, so it is removed along with it.
BenchDatabase::BenchDatabase() {
    initSecrets();
    std::random_device rd;
    // The random suffix keeps runs side by side out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("orvessa-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    if (const char* pg = std::getenv("ORVESSA_BENCH_POSTGRES")) {
        server_ = pg;
        name_ = "bench" + std::to_string(rd());
        // CREATE DATABASE has to be sent from a connection to another database, hence
        // dbname=postgres. template0 is the template that allows an encoding and locale other than
        // the cluster's own.
        store::openPostgres(server_ + " dbname=postgres")
            ->exec("CREATE DATABASE " + name_ + " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'");
        target_ = server_ + " dbname=" + name_;
    } else {
        target_ = (dir_ / "bench.db").string();
    }
    store_ = std::make_unique<store::Store>(target_, systemNow);
    seed::DemoAccounts accounts;
    // The cheapest hash keeps password work from dominating the set-up.
    accounts.cost = PasswordCost::minimum();
    seed::seedDemo(*store_, (dir_ / "media").string(), accounts);
}

// The store closes first, so its connections are gone before the database is dropped and the
// folder deleted. name_ is filled only for PostgreSQL and so tells whether there is a database to
// drop.
BenchDatabase::~BenchDatabase() {
    store_.reset();
    if (!name_.empty())
        store::openPostgres(server_ + " dbname=postgres")->exec("DROP DATABASE " + name_ + " WITH (FORCE)");
    std::filesystem::remove_all(dir_);
}

// Needs at least one technician, as the index is taken modulo their number, and a customer and an
// address with id 1.
void addOrders(store::Store& store, std::int64_t count) {
    std::vector<std::int64_t> technicians;
    std::int64_t project = 0;
    store.db.read([&](store::Connection& c) {
        auto st = c.prepare("SELECT id FROM technician ORDER BY id");
        while (st.step()) technicians.push_back(st.integer(0));
        auto p = c.prepare("SELECT min(id) FROM project");
        p.step();
        project = p.integer(0);
    });
    CivilSeconds now = systemNow();
    // Two hours apart per technician, going back from last week.
    CivilSeconds first = DateTime::fromSeconds(now - 7 * kDay).date().seconds() + 10 * kHour;
    // Each write call takes up to 5000 orders, so 12000 go in as 5000, 5000 and 2000 rather than
    // as one huge transaction.
    constexpr std::int64_t kBatch = 5000;
    for (std::int64_t done = 0; done < count;) {
        store.db.write([&](store::Connection& c) {
            for (std::int64_t end = std::min(count, done + kBatch); done < end; ++done) {
                store::NewOrder o;
                // With 10 technicians, order 23 goes to index 3 in round 2 and starts four hours
                // before first. An order lasts one hour and rounds are two apart, which leaves an
                // hour free between them.
                auto t = static_cast<std::size_t>(done) % technicians.size();
                auto round = done / static_cast<std::int64_t>(technicians.size());
                o.orderNum = "B" + std::to_string(done);
                o.customerId = 1;
                o.technicianId = technicians[t];
                o.projectId = project;
                o.addressId = 1;
                o.contactName = "体验用户";
                o.contactPhone = "13800000001";
                o.addr = "上海市 杨浦区 国定路300号";
                o.startAt = first - round * 2 * kHour;
                o.minutes = 60;
                o.baseFen = o.monyFen = 19800;
                o.state = 1;
                o.paidBy = "balance";
                o.createdAt = *o.startAt - kDay;
                o.paidAt = o.createdAt;
                o.startedAt = *o.startAt;
                o.finishedAt = *o.startAt + kHour;
                store::SeedStore::order(c, o);
            }
        });
    }
    // PostgreSQL's autovacuum would soon gather statistics on the new rows; a benchmark that
    // starts right away gets them now, as a running deployment has them.
    if (store.db.backend() == store::Backend::postgres) store.db.acquire()->exec("ANALYZE");
}

// Phones count up from 13700000000 on each call, and the load tool finds these technicians by the
// 137 prefix. With a count of 0 the result is 0.
std::int64_t addTechnicians(store::Store& store, int count) {
    std::string all;
    for (int i = 0; i < 33; ++i) {
        // Half-hour starts that wrap at midnight: i = 0 gives 10:00, 27 gives 23:30, 28 gives
        // 00:00 and the last, 32, gives 02:00.
        int m = (600 + i * 30) % 1440;
        char buf[8];
        std::snprintf(buf, sizeof buf, "%02d:%02d", m / 60, m % 60);
        all += (i ? "," : "") + std::string(buf);
    }
    std::vector<std::int64_t> projects;
    store.db.read([&](store::Connection& c) {
        // These ids come from projectkk, while an order's projectId comes from project; the two
        // are not interchangeable.
        auto st = c.prepare("SELECT id FROM projectkk");
        while (st.step()) projects.push_back(st.integer(0));
    });
    std::int64_t firstId = 0;
    store.db.write([&](store::Connection& c) {
        // A city of their own, so the reads of the demo cities see the demo data only.
        store::SeedStore::city(c, "bench", "压测", 121.0, 31.0, 99);
        for (int i = 0; i < count; ++i) {
            store::NewTechnician t;
            char phone[16];
            std::snprintf(phone, sizeof phone, "137%08d", i);
            t.phone = phone;
            t.name = "压测" + std::to_string(i);
            t.workTime = all;
            t.cityId = "bench";
            // Places them on a grid 50 wide: number 120 is column 20 of row 2, at 121.51, 31.234.
            t.longitude = 121.47 + (i % 50) * 0.002;
            t.latitude = 31.23 + (i / 50) * 0.002;
            auto id = store::SeedStore::technician(c, t, systemNow());
            if (i == 0) firstId = id;
            for (auto p : projects) store::SeedStore::technicianProject(c, id, p);
        }
    });
    return firstId;
}

void addCustomers(store::Store& store, int count, const std::string& password) {
    // Hashed once and shared by all the rows, so the cost does not grow with count.
    auto hash = hashPassword(password, PasswordCost::minimum());
    store.db.write([&](store::Connection& c) {
        for (int i = 0; i < count; ++i) {
            store::NewCustomer cu;
            char phone[16];
            std::snprintf(phone, sizeof phone, "136%08d", i);
            cu.phone = phone;
            cu.passwordHash = hash;
            cu.sex = "女";
            auto id = store::SeedStore::customer(c, cu, systemNow());
            store::SeedStore::address(c, id, "压测", phone, "上海市 杨浦区 国定路300号", systemNow());
        }
    });
}

} // namespace orvessa::bench
