#include "store/Database.h"

namespace orvessa::store {

namespace {

[[noreturn]] void fail(sqlite3* db, int code, const std::string& context) {
    std::string msg = context + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    throw DatabaseError(msg, code);
}

} // namespace

Statement::~Statement() {
    if (!busy_) {
        sqlite3_finalize(stmt_);
        return;
    }
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    *busy_ = false;
}

Statement& Statement::bind(int index, std::int64_t value) {
    int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK) fail(db_, rc, "bind");
    return *this;
}

Statement& Statement::bind(int index, double value) {
    int rc = sqlite3_bind_double(stmt_, index, value);
    if (rc != SQLITE_OK) fail(db_, rc, "bind");
    return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
    int rc = sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) fail(db_, rc, "bind");
    return *this;
}

Statement& Statement::bindBlob(int index, const void* data, std::size_t size) {
    int rc = sqlite3_bind_blob64(stmt_, index, data, size, SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) fail(db_, rc, "bind");
    return *this;
}

Statement& Statement::bindNull(int index) {
    int rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK) fail(db_, rc, "bind");
    return *this;
}

bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, rc, "step");
}

void Statement::run() {
    while (step()) {}
}

bool Statement::isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
std::int64_t Statement::integer(int col) const { return sqlite3_column_int64(stmt_, col); }
double Statement::real(int col) const { return sqlite3_column_double(stmt_, col); }

std::string Statement::text(int col) const {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    if (!p) return {};
    return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)));
}

std::optional<std::int64_t> Statement::optInteger(int col) const {
    if (isNull(col)) return std::nullopt;
    return integer(col);
}

std::optional<std::string> Statement::optText(int col) const {
    if (isNull(col)) return std::nullopt;
    return text(col);
}

Connection::Connection(const std::string& path) {
    int rc =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = "cannot open database " + path + ": " + sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError(msg, rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    // Writers queue behind each other instead of failing at once.
    sqlite3_busy_timeout(db_, 10000);
    exec("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;");
}

Connection::~Connection() {
    for (auto& [sql, cached] : cache_) sqlite3_finalize(cached.stmt);
    sqlite3_close(db_);
}

Statement Connection::prepare(const std::string& sql) {
    auto compile = [&](unsigned flags) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), flags, &stmt, nullptr);
        if (rc != SQLITE_OK) fail(db_, rc, "prepare `" + sql + "`");
        return stmt;
    };
    auto it = cache_.find(sql);
    if (it == cache_.end()) it = cache_.emplace(sql, Cached{compile(SQLITE_PREPARE_PERSISTENT), false}).first;
    // Resetting the cached one here would end the rows its other user is still reading.
    if (it->second.busy) return Statement(compile(0), db_, nullptr);
    it->second.busy = true;
    return Statement(it->second.stmt, db_, &it->second.busy);
}

void Connection::exec(const std::string& sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw DatabaseError("exec: " + msg, rc);
    }
}

std::int64_t Connection::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int Connection::changes() const { return sqlite3_changes(db_); }

Database::Database(std::string path) : path_(std::move(path)) {
    // SQLite's memory statistics take one process-wide mutex on every allocation, which
    // serialises all request threads; nothing here reads them.
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

Database::Lease::~Lease() {
    if (c_) db_->release(std::move(c_));
}

Database::Lease Database::acquire() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(c));
        }
    }
    return Lease(*this, std::make_unique<Connection>(path_));
}

void Database::release(std::unique_ptr<Connection> c) {
    // A connection left inside a transaction (should not happen) is not reused.
    if (!sqlite3_get_autocommit(c->handle())) return;
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(c));
}

Database::Transaction::Transaction(Connection& c, bool immediate) : c_(c) {
    c_.prepare(immediate ? "BEGIN IMMEDIATE" : "BEGIN").run();
}

Database::Transaction::~Transaction() {
    if (!done_) {
        try {
            c_.prepare("ROLLBACK").run();
        } catch (...) {
            // The connection is dropped by the pool if it is still inside a transaction.
        }
    }
}

void Database::Transaction::commit() {
    c_.prepare("COMMIT").run();
    done_ = true;
}

} // namespace orvessa::store
