// The SQLite layer: cached statements used again while in use.

#include "store/Database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace orvessa::store {
namespace {

// The outer statement is still part way through its rows when the inner one asks for the same SQL
// text. Were both handed one shared statement, the inner loop would move or reset the outer one's
// position, which would show in the number of pairs.
TEST(Database, AStatementAskedForAgainWhileReadingIsAFreshOne) {
    auto path = std::filesystem::temp_directory_path() / ("orvessa-db-test-" + std::to_string(std::random_device{}()));
    {
        // The enclosing braces end db's life before the files are removed at the bottom.
        Database db(path.string());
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
            int guard = 0;
            // The guard turns an endless loop into a wrong count: an outer statement rewound on
            // each pass would otherwise hang the test.
            while (outer.step() && ++guard < 100) {
                auto inner = c.prepare(rows);
                while (inner.step()) pairs.emplace_back(outer.integer(0), inner.integer(0));
            }
        });
        // Three outer rows times three inner rows make nine pairs, and ORDER BY fixes their order
        // from (1,1) through (1,2) to (3,3).
        EXPECT_EQ(pairs.size(), 9u);
        EXPECT_EQ(pairs.front(), std::make_pair(std::int64_t{1}, std::int64_t{1}));
        EXPECT_EQ(pairs.back(), std::make_pair(std::int64_t{3}, std::int64_t{3}));
        // The cached one serves again afterwards.
        db.read([&](Connection& c) {
            // Reading 1 first shows that no position is left over from the nested loops.
            auto again = c.prepare(rows);
            ASSERT_TRUE(again.step());
            EXPECT_EQ(again.integer(0), 1);
        });
    }
    std::error_code ec;
    // SQLite in WAL mode keeps two more files beside the database. Passing ec keeps a missing one
    // from throwing.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix, ec);
}

} // namespace
} // namespace orvessa::store
