// The schema as each back end holds it, read back from the database's own catalogue: SQLite and
// PostgreSQL make the same tables, columns, keys and indexes from the one schema text, and a
// database of any older version comes out of its upgrade as a new one is made.

#include "TestServer.h"

#include "store/Database.h"
#include "store/Migrations.h"

#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>

namespace orvessa::testing {
namespace {

namespace fs = std::filesystem;
using Facts = std::set<std::string>;

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

// What values a column holds, in words both back ends share: SQLite's INTEGER is 64 bits, so
// its counterpart is BIGINT (a PostgreSQL INTEGER would be a narrower column, and a difference).
std::string typeClass(store::Backend b, std::string type) {
    for (auto& ch : type) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    static const std::map<std::string, std::string> sqlite = {
        {"integer", "integer"}, {"text", "text"}, {"real", "real"}, {"blob", "blob"}};
    static const std::map<std::string, std::string> postgres = {
        {"bigint", "integer"}, {"text", "text"}, {"double precision", "real"}, {"bytea", "blob"}};
    const auto& known = b == store::Backend::sqlite ? sqlite : postgres;
    auto it = known.find(type);
    return it != known.end() ? it->second : "unmatched type " + type;
}

// A default as written, without PostgreSQL's casts and the quotes it puts around a negative number.
std::string plainDefault(const std::string& text) {
    static const std::regex cast(R"((::[a-z ]+)+$)");
    static const std::regex quotedNumber(R"(^'(-?[0-9]+)'$)");
    return std::regex_replace(std::regex_replace(text, cast, ""), quotedNumber, "$1");
}

std::string column(const std::string& table, const std::string& name, const std::string& type, bool notNull,
                   bool generated, const std::optional<std::string>& dflt) {
    return "column " + table + "." + name + " " + type + (notNull ? " not null" : " null") +
           (generated ? " generated" : "") + (dflt ? " default " + plainDefault(*dflt) : "");
}

// One column of a foreign key, as the catalogues list them: its key's columns come together, in order.
struct KeyColumn {
    std::string key; // the foreign key it is part of
    std::string table, column, target, targetColumn, onUpdate, onDelete;
};

void addForeignKeys(Facts& facts, const std::vector<KeyColumn>& rows) {
    for (std::size_t i = 0; i < rows.size();) {
        const auto& first = rows[i];
        std::vector<std::string> from, to;
        for (; i < rows.size() && rows[i].key == first.key; ++i) {
            from.push_back(rows[i].column);
            to.push_back(rows[i].targetColumn);
        }
        facts.insert("foreign key " + first.table + " (" + joined(from) + ") references " + first.target + " (" +
                     joined(to) + ") on update " + first.onUpdate + " on delete " + first.onDelete);
    }
}

Facts sqliteSchema(store::Connection& c) {
    Facts facts;
    std::vector<std::pair<std::string, bool>> tables; // name, WITHOUT ROWID
    {
        auto st = c.prepare(
            "SELECT name, wr FROM pragma_table_list WHERE schema = 'main' AND type = 'table' AND name NOT LIKE "
            "'sqlite_%' ORDER BY name");
        while (st.step()) tables.emplace_back(st.text(0), st.integer(1) != 0);
    }
    for (const auto& entry : tables) {
        const std::string& table = entry.first;
        const bool withoutRowid = entry.second;
        facts.insert("table " + table);
        struct Column {
            std::string name, type;
            bool notNull;
            std::optional<std::string> dflt;
            int pk;
        };
        std::vector<Column> columns;
        auto st = c.prepare("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid");
        st.with(table);
        while (st.step())
            columns.push_back(
                {st.text(0), st.text(1), st.integer(2) != 0, st.optText(3), static_cast<int>(st.integer(4))});
        // pk: the column's place in the key, from 1.
        std::map<int, std::string> keyed;
        for (const auto& col : columns)
            if (col.pk > 0) keyed[col.pk] = col.name;
        std::vector<std::string> key;
        for (const auto& k : keyed) key.push_back(k.second);
        const std::size_t keyColumns = key.size();
        if (!key.empty()) facts.insert("primary key " + table + " (" + joined(key) + ")");
        for (const auto& col : columns) {
            // The rowid's alias takes the next key when given none; other key columns refuse NULL
            // in a WITHOUT ROWID table only (a rowid table's key takes NULL, as SQLite always has).
            bool rowid = !withoutRowid && keyColumns == 1 && col.pk == 1 &&
                         typeClass(store::Backend::sqlite, col.type) == "integer";
            bool notNull = col.notNull || rowid || (col.pk > 0 && withoutRowid);
            facts.insert(
                column(table, col.name, typeClass(store::Backend::sqlite, col.type), notNull, rowid, col.dflt));
        }
        auto idx = c.prepare("SELECT name, \"unique\", origin, partial FROM pragma_index_list(?)");
        idx.with(table);
        while (idx.step()) {
            std::string name = idx.text(0), origin = idx.text(2);
            if (origin == "pk") continue;
            std::vector<std::string> cols;
            auto info = c.prepare("SELECT name, \"desc\" FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno");
            info.with(name);
            while (info.step()) cols.push_back(info.text(0) + (info.integer(1) ? " desc" : ""));
            if (origin == "u")
                facts.insert("unique " + table + " (" + joined(cols) + ")");
            else
                facts.insert("index " + name + " on " + table + " (" + joined(cols) + ")" +
                             (idx.integer(1) ? " unique" : "") + (idx.integer(3) ? " partial" : ""));
        }
        auto fk = c.prepare(
            "SELECT id, \"table\", \"from\", \"to\", on_update, on_delete FROM pragma_foreign_key_list(?) "
            "ORDER BY id, seq");
        fk.with(table);
        std::vector<KeyColumn> rows;
        while (fk.step())
            rows.push_back(
                {std::to_string(fk.integer(0)), table, fk.text(2), fk.text(1), fk.text(3), fk.text(4), fk.text(5)});
        addForeignKeys(facts, rows);
    }
    auto triggers = c.prepare("SELECT name, tbl_name FROM sqlite_master WHERE type = 'trigger'");
    while (triggers.step()) facts.insert("trigger " + triggers.text(0) + " on " + triggers.text(1));
    return facts;
}

Facts postgresSchema(store::Connection& c) {
    Facts facts;
    // schema_version is the migrations' own record, which SQLite keeps in its header.
    auto tables = c.prepare(
        "SELECT table_name FROM information_schema.tables WHERE table_schema = 'public' AND table_type = 'BASE TABLE' "
        "AND table_name <> 'schema_version'");
    while (tables.step()) facts.insert("table " + tables.text(0));
    auto columns = c.prepare(
        "SELECT table_name, column_name, data_type, is_nullable, column_default, is_identity FROM "
        "information_schema.columns WHERE table_schema = 'public' AND table_name <> 'schema_version'");
    while (columns.step())
        facts.insert(column(columns.text(0), columns.text(1), typeClass(store::Backend::postgres, columns.text(2)),
                            columns.text(3) == "NO", columns.text(5) == "YES", columns.optText(4)));
    // Keys, unique constraints and exclusion constraints, by the index each has, and the other
    // indexes; one row per indexed column, in order.
    auto indexes = c.prepare(R"SQL(
SELECT t.relname, i.relname, coalesce(con.contype::text, ''), x.indisunique::int, (x.indpred IS NOT NULL)::int,
       am.amname, pg_get_indexdef(x.indexrelid, k.n, true), x.indoption[k.n - 1]::int
FROM pg_index x
JOIN pg_class i ON i.oid = x.indexrelid
JOIN pg_class t ON t.oid = x.indrelid
JOIN pg_am am ON am.oid = i.relam
LEFT JOIN pg_constraint con ON con.conindid = x.indexrelid AND con.contype IN ('p', 'u', 'x')
CROSS JOIN LATERAL generate_series(1, x.indnkeyatts) AS k(n)
WHERE t.relnamespace = 'public'::regnamespace AND t.relname <> 'schema_version'
ORDER BY 1, 2, k.n)SQL");
    struct Index {
        std::string table, name, kind, method;
        bool unique = false, partial = false;
        std::vector<std::string> cols;
    };
    std::vector<Index> found;
    while (indexes.step()) {
        if (found.empty() || found.back().name != indexes.text(1))
            found.push_back({indexes.text(0),
                             indexes.text(1),
                             indexes.text(2),
                             indexes.text(5),
                             indexes.integer(3) != 0,
                             indexes.integer(4) != 0,
                             {}});
        // indoption: 1 descending, 2 NULLs first; each direction's own NULL order goes unsaid.
        auto option = indexes.integer(7);
        bool desc = option & 1, nullsFirst = option & 2;
        found.back().cols.push_back(indexes.text(6) + (desc ? " desc" : "") +
                                    (desc != nullsFirst ? (nullsFirst ? " nulls first" : " nulls last") : ""));
    }
    for (const auto& ix : found) {
        std::string cols = " (" + joined(ix.cols) + ")";
        if (ix.kind == "p")
            facts.insert("primary key " + ix.table + cols);
        else if (ix.kind == "u")
            facts.insert("unique " + ix.table + cols);
        else if (ix.kind == "x")
            facts.insert("exclusion " + ix.name + " on " + ix.table + " using " + ix.method + cols +
                         (ix.partial ? " partial" : ""));
        else
            facts.insert("index " + ix.name + " on " + ix.table + cols + (ix.unique ? " unique" : "") +
                         (ix.partial ? " partial" : ""));
    }
    auto fks = c.prepare(R"SQL(
SELECT con.oid, t.relname, a.attname, r.relname, ra.attname, con.confupdtype::text, con.confdeltype::text
FROM pg_constraint con
JOIN pg_class t ON t.oid = con.conrelid
JOIN pg_class r ON r.oid = con.confrelid
CROSS JOIN LATERAL unnest(con.conkey, con.confkey) WITH ORDINALITY AS k(col, rcol, n)
JOIN pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.col
JOIN pg_attribute ra ON ra.attrelid = con.confrelid AND ra.attnum = k.rcol
WHERE con.contype = 'f' AND con.connamespace = 'public'::regnamespace
ORDER BY 1, k.n)SQL");
    // SQLite's words for the actions.
    static const std::map<std::string, std::string> action = {
        {"a", "NO ACTION"}, {"r", "RESTRICT"}, {"c", "CASCADE"}, {"n", "SET NULL"}, {"d", "SET DEFAULT"}};
    std::vector<KeyColumn> rows;
    while (fks.step())
        rows.push_back({fks.text(0), fks.text(1), fks.text(2), fks.text(3), fks.text(4), action.at(fks.text(5)),
                        action.at(fks.text(6))});
    addForeignKeys(facts, rows);
    auto triggers = c.prepare(
        "SELECT tg.tgname, t.relname FROM pg_trigger tg JOIN pg_class t ON t.oid = tg.tgrelid "
        "WHERE NOT tg.tgisinternal AND t.relnamespace = 'public'::regnamespace");
    while (triggers.step()) facts.insert("trigger " + triggers.text(0) + " on " + triggers.text(1));
    return facts;
}

Facts schemaOf(store::Database& db) {
    auto c = db.acquire();
    return c->backend() == store::Backend::sqlite ? sqliteSchema(*c) : postgresSchema(*c);
}

// A database of the newest version, made by the migrations as a server makes it.
class Schema : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("orvessa-schema-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        databases_.clear();
        testDatabases_.clear();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // A new database of the test run's back end (the SQLite file: sqlite), up to `version`.
    store::Database& made(int version, bool sqlite = false) {
        auto where = dir_ / std::to_string(databases_.size());
        fs::create_directories(where);
        std::string target = (where / "test.db").string();
        if (!sqlite) {
            testDatabases_.push_back(std::make_unique<TestDatabase>(where));
            target = testDatabases_.back()->target();
        }
        databases_.push_back(std::make_unique<store::Database>(target));
        store::migrate(*databases_.back()->acquire(), version);
        return *databases_.back();
    }

    fs::path dir_;
    std::vector<std::unique_ptr<TestDatabase>> testDatabases_;
    std::vector<std::unique_ptr<store::Database>> databases_;
};

// Lines of a that b lacks, one a line.
std::string missing(const Facts& a, const Facts& b) {
    std::string out;
    for (const auto& f : a)
        if (!b.count(f)) out += "\n  " + f;
    return out;
}

TEST_F(Schema, BothBackEndsMakeTheSameTablesColumnsKeysAndIndexes) {
    if (TestDatabase::postgresServer().empty())
        GTEST_SKIP() << "needs the test run's PostgreSQL server (ORVESSA_TEST_POSTGRES) besides SQLite";
    Facts sqlite = schemaOf(made(store::schemaVersion(), true));
    Facts postgres = schemaOf(made(store::schemaVersion()));
    // Each back end's triggers are its own by design (SQLite's statement lists, PostgreSQL's
    // functions); what they keep is tested by the tallies' own tests.
    for (auto* facts : {&sqlite, &postgres})
        for (auto it = facts->begin(); it != facts->end();)
            it = it->rfind("trigger ", 0) == 0 ? facts->erase(it) : ++it;
    // The differences the schema means to have; anything else is a fault of one back end's words.
    for (const char* f : {
             // A rowid table's TEXT key takes NULL in SQLite; city rows come from the operator.
             "column city.id text null",
             // PostgreSQL's order lists read these in the lists' order; SQLite's backward scan
             // already puts orders without a start last.
             "index orderform_customer on orderform (customer_id, state, start_at)",
             "index orderform_technician on orderform (technician_id, state, start_at)",
         })
        EXPECT_EQ(sqlite.erase(f), 1u) << "no longer only on SQLite: " << f;
    for (const char* f : {
             "column city.id text not null",
             "index orderform_customer on orderform (customer_id, state, start_at desc nulls last, id desc)",
             "index orderform_technician on orderform (technician_id, state, start_at desc nulls last, id desc)",
             // SQLite's writers take turns and a booking checks the time inside its write.
             "exclusion orderform_no_overlap on orderform using gist (technician_id, int8range(start_at, start_at + "
             "minutes * 60)) partial",
         })
        EXPECT_EQ(postgres.erase(f), 1u) << "no longer only on PostgreSQL: " << f;
    EXPECT_EQ(missing(sqlite, postgres), "") << "only on SQLite";
    EXPECT_EQ(missing(postgres, sqlite), "") << "only on PostgreSQL";
    // Both were read whole: the sessions' index has one name on both, and a key, a forward
    // foreign key and a partial unique index are seen alike.
    for (const char* f : {"index session_by_user on session (user_kind, user_id)", "primary key session (token_hash)",
                          "column session.token_hash blob not null", "column orderform.id integer not null generated",
                          "foreign key customer_coupon (used_order_id) references orderform (id) on update NO ACTION "
                          "on delete NO ACTION",
                          "index payment_open_order on payment (orderform_id) unique partial"}) {
        EXPECT_EQ(sqlite.count(f), 1u) << f;
        EXPECT_EQ(postgres.count(f), 1u) << f;
    }
    std::printf("%zu facts alike on both back ends\n", sqlite.size());
}

TEST_F(Schema, EveryOlderVersionUpgradesToWhatANewDatabaseIs) {
    const Facts fresh = schemaOf(made(store::schemaVersion()));
    for (int version = 1; version < store::schemaVersion(); ++version) {
        auto& db = made(version);
        EXPECT_EQ(store::migrate(*db.acquire()), version);
        Facts upgraded = schemaOf(db);
        EXPECT_EQ(missing(fresh, upgraded), "") << "missing after the upgrade from version " << version;
        EXPECT_EQ(missing(upgraded, fresh), "") << "left over after the upgrade from version " << version;
        // The version is recorded: a second start has nothing to do.
        EXPECT_EQ(store::migrate(*db.acquire()), store::schemaVersion());
    }
}

} // namespace
} // namespace orvessa::testing
