// The database layer: cached statements used again while in use; transactions that end in
// every way leave their connection fit for the next one (on both back ends); the pool after a
// burst.

#include "TestServer.h"
#include "store/Database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <thread>

namespace orvessa::store {
namespace {

// Runs three checks against real databases kept in temporary files. The first nests two statements
// of the same text, the second sends a table of transaction bodies through a pool of one
// connection, and the third takes nine connections at once and waits for the pool to shrink. After
// each step the tests read the data back, so a connection left in a bad state shows up as a wrong
// count, sum or row. Each test keeps its Database in an inner block, so it is destroyed before its
// files are removed.
TEST(Database, AStatementAskedForAgainWhileReadingIsAFreshOne) {
    auto path = std::filesystem::temp_directory_path() / ("orvessa-db-test-" + std::to_string(std::random_device{}()));
    {
        Database db(path.string());
        // One string serves every prepare below, so the cache is asked for exactly the same text
        // each time. The ORDER BY fixes which pairs come first and last.
        const std::string rows = "SELECT n FROM t ORDER BY n";
        db.write([&](Connection& c) {
            c.exec("CREATE TABLE t (n INTEGER)");
            for (int i = 1; i <= 3; ++i) c.prepare("INSERT INTO t VALUES (?)").with(i).run();
        });
        // The same query inside the loop over its own rows: each pair once, and the outer
        // loop is not sent back to its start.
        std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
        db.read([&](Connection& c) {
            auto outer = c.prepare(rows);
            // If the inner prepare rewound the outer statement, the outer loop would read its
            // first row for ever. The bound turns that hang into a wrong pair count.
            int guard = 0;
            while (outer.step() && ++guard < 100) {
                auto inner = c.prepare(rows);
                while (inner.step()) pairs.emplace_back(outer.integer(0), inner.integer(0));
            }
        });
        // Three outer rows times three inner rows give nine pairs, from (1,1) to (3,3).
        EXPECT_EQ(pairs.size(), 9u);
        EXPECT_EQ(pairs.front(), std::make_pair(std::int64_t{1}, std::int64_t{1}));
        EXPECT_EQ(pairs.back(), std::make_pair(std::int64_t{3}, std::int64_t{3}));
        // The cached one serves again afterwards.
        db.read([&](Connection& c) {
            auto again = c.prepare(rows);
            ASSERT_TRUE(again.step());
            EXPECT_EQ(again.integer(0), 1);
        });
    }
    std::error_code ec;
    // The side files of SQLite's write-ahead log may or may not exist by now. The overload with an
    // error code does not throw over a file it cannot remove.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix, ec);
}

TEST(Database, TransactionsEndCleanlyHoweverTheyEnd) {
    auto dir = std::filesystem::temp_directory_path() / ("orvessa-tx-test-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    {
        orvessa::testing::TestDatabase target(dir);
        // One connection, so every transaction below runs on the one the one before left.
        Database db(target.target(), DatabaseOptions{1, 1024});
        // Gives the number of rows and their sum. On an empty table sum() is NULL, so coalesce
        // turns it into the 0 that the first cases expect.
        auto count = [&] {
            return db.read([](Connection& c) {
                auto st = c.prepare("SELECT count(*), coalesce(sum(n), 0) FROM t");
                st.step();
                return std::make_pair(st.integer(0), st.integer(1));
            });
        };
        // The last case relies on NOT NULL: its insert of NULL has to fail.
        db.write([](Connection& c) { c.exec("CREATE TABLE t (n BIGINT NOT NULL)"); });
        auto insert = [](Connection& c, std::int64_t n) { c.prepare("INSERT INTO t (n) VALUES (?)").with(n).run(); };

        struct Case {
            const char* what;
            std::function<void(Connection&)> body;
            bool throws;
            // The figures are cumulative, since the table is not emptied between cases. Moving or
            // adding a case changes what the later ones must expect.
            std::pair<std::int64_t, std::int64_t> after; // rows and their sum
        };
        Case cases[] = {
            {"nothing inside", [](Connection&) {}, false, {0, 0}},
            {"the first statement fails",
             [](Connection& c) { c.prepare("SELECT * FROM no_such_table").run(); },
             true,
             {0, 0}},
            {"one row", [&](Connection& c) { insert(c, 1); }, false, {1, 1}},
            {"a row, then a failure",
             [&](Connection& c) {
                 insert(c, 10);
                 // The 10 was already inserted when this is thrown, so an unchanged {1, 1} shows
                 // that the row was rolled back.
                 throw std::runtime_error("given up");
             },
             true,
             {1, 1}},
            {"the last statement takes the commit",
             [&](Connection& c) {
                 insert(c, 2);
                 // Called before the statement that is to carry the commit, not after it. Rows 1,
                 // 2 and 3 are then in the table: three rows, sum 6.
                 c.commitWithNext();
                 insert(c, 3);
             },
             false,
             {3, 6}},
            {"the last statement fails with the commit",
             [&](Connection& c) {
                 insert(c, 100);
                 c.commitWithNext();
                 // The failing statement is the one carrying the commit, so the 100 before it must
                 // vanish too and the figures stay {3, 6}.
                 c.prepare("INSERT INTO t (n) VALUES (NULL)").run();
             },
             true,
             {3, 6}},
        };
        for (auto& k : cases) {
            bool threw = false;
            try {
                db.write(k.body);
            } catch (const std::exception&) { threw = true; }
            EXPECT_EQ(threw, k.throws) << k.what;
            // The read goes through the same single connection, so it also shows that the
            // transaction before left it usable.
            EXPECT_EQ(count(), k.after) << k.what;
        }
    }
    std::filesystem::remove_all(dir);
}

// Whether pred holds within the time, asked every few milliseconds.
template <class Pred>
bool eventually(Pred pred, std::chrono::seconds within = std::chrono::seconds(15)) {
    auto until = std::chrono::steady_clock::now() + within;
    while (!pred()) {
        // The condition is asked before the time is looked at, so it is tried at least once even
        // with a zero limit.
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(DatabasePool, ClosesABurstsConnectionsOnceQuietAndKeepsServing) {
    auto dir = std::filesystem::temp_directory_path() / ("orvessa-pool-test-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    {
        testing::TestDatabase target(dir);
        DatabaseOptions options;
        // One second keeps the wait below well within the fifteen that eventually() allows.
        options.quietSeconds = 1;
        Database db(target.target(), options);
        db.write([&](Connection& c) {
            c.exec("CREATE TABLE t (n INTEGER)");
            c.prepare("INSERT INTO t VALUES (?)").with(7).run();
        });
        auto count = [](Connection& c) {
            auto st = c.prepare("SELECT sum(n) FROM t");
            return st.step() ? st.integer(0) : -1;
        };
        // Taken before the burst and kept to the end of the block, so the pool shrinks while one
        // connection is still out.
        auto held = db.acquire();
        {
            std::vector<Database::Lease> burst;
            for (int i = 0; i < 8; ++i) {
                // The vector keeps each lease alive, so no connection can be handed out twice and
                // the burst needs eight beside the held one.
                burst.push_back(db.acquire());
                EXPECT_EQ(count(*burst.back()), 7);
            }
        }
        // The eight leases have just been given back. The held one is still out and is not
        // counted.
        EXPECT_EQ(db.pooled(), 8u);
        EXPECT_TRUE(eventually([&] { return db.pooled() == Database::kQuietConnections; })) << db.pooled();
        // The connection in use stayed open, and those kept read as before, caches emptied.
        EXPECT_EQ(count(*held), 7);
        EXPECT_EQ(db.read(count), 7);
        EXPECT_EQ(db.read(count), 7);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace orvessa::store
