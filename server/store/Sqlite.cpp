// The embedded back end: one SQLite file in WAL mode.

#include "store/Database.h"

#include <sqlite3.h>

namespace orvessa::store {

namespace {

// The message comes from the connection's latest error, so call this before any other SQLite call
// on db replaces that error. Without a connection, the code's general text is used. It does not
// return, which lets step() end without a value.
[[noreturn]] void fail(sqlite3* db, int code, const std::string& context) {
    std::string msg = context + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    throw DatabaseError(msg, code);
}

// Owns one compiled statement and finalizes it. db_ is borrowed, for error texts only, so the
// connection must outlive the cursor. Parameter indexes count from 1, column indexes from 0, as in
// SQLite.
class SqliteCursor : public Cursor {
public:
    SqliteCursor(sqlite3_stmt* stmt, sqlite3* db) : stmt_(stmt), db_(db) {}
    ~SqliteCursor() override { sqlite3_finalize(stmt_); }

    void bindInt(int index, std::int64_t value) override { check(sqlite3_bind_int64(stmt_, index, value)); }
    void bindReal(int index, double value) override { check(sqlite3_bind_double(stmt_, index, value)); }
    void bindText(int index, std::string_view value) override {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the view may point at a
        // temporary that is gone before step().
        check(sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    }
    void bindBlob(int index, const void* data, std::size_t size) override {
        check(sqlite3_bind_blob64(stmt_, index, data, size, SQLITE_TRANSIENT));
    }
    void bindNull(int index) override { check(sqlite3_bind_null(stmt_, index)); }

    bool step() override {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail(db_, rc, "step");
    }
    void reset() override {
        // The result is dropped because it only repeats the last step's error, which step() has
        // already thrown. A reset keeps the bound values, so they are cleared separately;
        // otherwise a parameter left unbound in the next run would carry its old value.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

    bool isNull(int col) const override { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    std::int64_t integer(int col) const override { return sqlite3_column_int64(stmt_, col); }
    double real(int col) const override { return sqlite3_column_double(stmt_, col); }
    std::string text(int col) const override {
        // The text is fetched before its size, since fetching may convert the value and change its
        // byte count. SQL NULL comes back as an empty string; isNull tells the two apart.
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        if (!p) return {};
        return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)));
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) fail(db_, rc, "bind");
    }

    sqlite3_stmt* stmt_;
    sqlite3* db_;
};

// One handle with its compiled statements, kept by SQL text. The handle is opened with NOMUTEX, so
// only one thread at a time may use a connection.
class SqliteConnection : public Connection {
public:
    SqliteConnection(const std::string& path, const DatabaseOptions& options) {
        int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            std::string msg = "cannot open database " + path + ": " + sqlite3_errstr(rc);
            // A failed open usually still yields a handle that must be closed, and the destructor
            // does not run when a constructor throws.
            sqlite3_close(db_);
            db_ = nullptr;
            throw DatabaseError(msg, rc);
        }
        sqlite3_extended_result_codes(db_, 1);
        // Writers of this process queue in Database; this covers another process on the file.
        sqlite3_busy_timeout(db_, 10000);
        // A bounded page cache per connection (negative: KiB) keeps memory flat however large the
        // file grows; the operating system's cache holds the rest of the file.
        exec("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-" +
             std::to_string(options.sqliteCacheKiB) + ";");
    }
    ~SqliteConnection() override {
        // Statements go first: sqlite3_close refuses to close a handle that still has unfinalized
        // ones.
        cache_.clear();
        sqlite3_close(db_);
    }

    Backend backend() const override { return Backend::sqlite; }

    Statement prepare(const std::string& sql) override {
        auto compile = [&](unsigned flags) {
            sqlite3_stmt* stmt = nullptr;
            int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), flags, &stmt, nullptr);
            if (rc != SQLITE_OK) fail(db_, rc, "prepare `" + sql + "`");
            return std::make_unique<SqliteCursor>(stmt, db_);
        };
        auto it = cache_.find(sql);
        // A failed compile throws before anything is stored. Entries stay until the connection
        // closes, so SQL should be fixed text with bound values; pasting values in would add an
        // entry for each one.
        if (it == cache_.end()) it = cache_.emplace(sql, compile(SQLITE_PREPARE_PERSISTENT)).first;
        // Resetting the cached one here would end the rows its other user is still reading.
        if (it->second->busy) return Statement(compile(0));
        return Statement(*it->second);
    }

    void exec(const std::string& sql) override {
        char* err = nullptr;
        int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            std::string msg = err ? err : sqlite3_errstr(rc);
            sqlite3_free(err);
            throw DatabaseError("exec: " + msg, rc);
        }
    }

    std::int64_t lastInsertId() override { return sqlite3_last_insert_rowid(db_); }
    int changes() const override { return sqlite3_changes(db_); }
    // Autocommit is off inside a transaction, so a connection with one still open reports false.
    bool reusable() const override { return sqlite3_get_autocommit(db_) != 0; }
    void releaseMemory() override { sqlite3_db_release_memory(db_); }

private:
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<SqliteCursor>> cache_;
};

} // namespace

std::unique_ptr<Connection> openSqlite(const std::string& path, const DatabaseOptions& options) {
    // SQLite's memory statistics take one process-wide mutex on every allocation, which
    // serialises all request threads; nothing here reads them.
    static const bool configured = [] {
        // SQLite takes this setting only before it is initialised, hence ahead of the first open;
        // the static runs it once even when threads arrive together.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
    return std::make_unique<SqliteConnection>(path, options);
}

} // namespace orvessa::store
