#pragma once
// The store's database layer over two back ends: an embedded SQLite file, or a PostgreSQL
// database that several server instances share. A pool of connections (one per worker thread
// in practice), each with its own cache of prepared statements. SQL text lives only in the
// store classes and is written once for both back ends: parameters are `?` or `?N` as in SQLite
// (the PostgreSQL side numbers them as `$N`), and values always travel as bound parameters.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace orvessa::store {

enum class Backend { sqlite, postgres };

// A lock taken in the order it was asked for: a writer waits for those before it only, so the
// slowest wait stays near the queue's length times one write (a plain mutex lets late comers
// overtake, and some writers wait far longer).
class FairQueue {
public:
    void lock() {
        std::unique_lock l(m_);
        auto ticket = next_++;
        turn_.wait(l, [&] { return serving_ == ticket; });
    }
    void unlock() {
        {
            std::lock_guard l(m_);
            ++serving_;
        }
        turn_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable turn_;
    std::uint64_t next_ = 0, serving_ = 0;
};

// Whether --db names a PostgreSQL database (a postgres:// or postgresql:// URI, or a libpq
// key=value connection string) rather than a SQLite file.
bool isPostgresTarget(const std::string& target);

class DatabaseError : public std::runtime_error {
public:
    // code: SQLite's result code; sqlstate: PostgreSQL's five-character error code.
    DatabaseError(const std::string& what, int code, std::string sqlstate = {})
        : std::runtime_error(what), code_(code), sqlstate_(std::move(sqlstate)) {}
    int code() const { return code_; }
    const std::string& sqlstate() const { return sqlstate_; }
    // A transaction that lost a race with a concurrent one: running it again can succeed.
    bool retryable() const;

private:
    int code_;
    std::string sqlstate_;
};

// A back end's prepared statement, owned by its connection's cache.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual void bindInt(int index, std::int64_t value) = 0;
    virtual void bindReal(int index, double value) = 0;
    virtual void bindText(int index, std::string_view value) = 0;
    virtual void bindBlob(int index, const void* data, std::size_t size) = 0;
    virtual void bindNull(int index) = 0;
    virtual bool step() = 0;
    virtual void reset() = 0;
    virtual bool isNull(int col) const = 0;
    virtual std::int64_t integer(int col) const = 0;
    virtual double real(int col) const = 0;
    virtual std::string text(int col) const = 0;

    // Handed out by the cache and not yet given back.
    bool busy = false;
};

// One prepared statement in use. Parameters are numbered from 1; columns from 0. The statement
// is reset when the object goes out of scope so the cache can hand it out again. A cached
// statement is marked busy meanwhile; one asked for again while busy (a query run inside the
// loop over its own rows) is a fresh one of its own, dropped at the end.
class Statement {
public:
    explicit Statement(Cursor& cached) : c_(&cached) { cached.busy = true; }
    explicit Statement(std::unique_ptr<Cursor> own) : own_(std::move(own)), c_(own_.get()) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() {
        if (own_) return;
        c_->reset();
        c_->busy = false;
    }

    Statement& bind(int index, std::int64_t value) {
        c_->bindInt(index, value);
        return *this;
    }
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, double value) {
        c_->bindReal(index, value);
        return *this;
    }
    Statement& bind(int index, std::string_view value) {
        c_->bindText(index, value);
        return *this;
    }
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
    Statement& bindBlob(int index, const void* data, std::size_t size) {
        c_->bindBlob(index, data, size);
        return *this;
    }
    Statement& bindNull(int index) {
        c_->bindNull(index);
        return *this;
    }
    template <class T>
    Statement& bind(int index, const std::optional<T>& value) {
        return value ? bind(index, *value) : bindNull(index);
    }
    // Binds every argument in order, starting at parameter 1.
    template <class... Args>
    Statement& with(const Args&... args) {
        int i = 0;
        (bind(++i, args), ...);
        return *this;
    }

    // Advances to the next row; false when the statement is done.
    bool step() { return c_->step(); }
    // Runs a statement that returns no rows.
    void run() {
        while (step()) {}
    }

    bool isNull(int col) const { return c_->isNull(col); }
    std::int64_t integer(int col) const { return c_->integer(col); }
    double real(int col) const { return c_->real(col); }
    std::string text(int col) const { return c_->text(col); }
    std::optional<std::int64_t> optInteger(int col) const {
        if (isNull(col)) return std::nullopt;
        return integer(col);
    }
    std::optional<std::string> optText(int col) const {
        if (isNull(col)) return std::nullopt;
        return text(col);
    }

private:
    std::unique_ptr<Cursor> own_;
    Cursor* c_;
};

class Connection {
public:
    virtual ~Connection() = default;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    virtual Backend backend() const = 0;
    // A statement from this connection's cache, prepared on first use.
    virtual Statement prepare(const std::string& sql) = 0;
    // Runs one or more statements without parameters (schema scripts, settings).
    virtual void exec(const std::string& sql) = 0;
    // The key the last INSERT into a table with a generated key gave its row.
    virtual std::int64_t lastInsertId() = 0;
    // Rows the last INSERT, UPDATE or DELETE touched.
    virtual int changes() const = 0;
    // Outside any transaction and still usable, so the pool may hand it out again.
    virtual bool reusable() const = 0;
    // Starts a transaction with the given BEGIN text, and ends it. A back end may send the
    // BEGIN together with the transaction's first statement.
    virtual void begin(const char* text) { prepare(text).run(); }
    virtual void end(bool commit) { prepare(commit ? "COMMIT" : "ROLLBACK").run(); }
    // The next statement is the transaction's last: a back end may send the COMMIT with it, so
    // the transaction ends when that statement returns.
    virtual void commitWithNext() {}
    // Gives back what the connection caches (pages read), keeping it open.
    virtual void releaseMemory() {}

    // One text where the back ends need different words for the same thing.
    const char* pick(const char* sqlite, const char* postgres) const {
        return backend() == Backend::sqlite ? sqlite : postgres;
    }
};

struct DatabaseOptions {
    // Connections kept open while idle; more are opened under load and closed afterwards.
    int idleConnections = 64;
    // SQLite page cache per connection.
    int sqliteCacheKiB = 1024;
    // A pooled connection unused this long is closed, except the kQuietConnections used last,
    // which give back their caches; 0 keeps every pooled connection as it is.
    int quietSeconds = 30;
};

// Pool of connections to one database.
class Database {
public:
    // target: a SQLite file path, or a PostgreSQL URI / connection string.
    explicit Database(std::string target, DatabaseOptions options = {});

    class Lease {
    public:
        Lease(Database& db, std::unique_ptr<Connection> c) : db_(&db), c_(std::move(c)) {}
        Lease(Lease&& o) noexcept : db_(o.db_), c_(std::move(o.c_)) {}
        Lease(const Lease&) = delete;
        ~Lease();
        Connection* operator->() const { return c_.get(); }
        Connection& operator*() const { return *c_; }

    private:
        Database* db_;
        std::unique_ptr<Connection> c_;
    };

    Lease acquire();

    // Runs fn inside one write transaction on one connection; commits when fn returns, rolls
    // back when it throws. Writers never both read a state the other is about to change, so
    // check-then-insert stays safe: on SQLite they queue behind one another in this process
    // and start IMMEDIATE; on PostgreSQL they run SERIALIZABLE, and fn runs again (from the
    // start, on a fresh snapshot) when the database refuses a commit that lost a race with a
    // concurrent instance. fn must therefore keep its effects inside the transaction.
    template <class Fn>
    auto write(Fn&& fn) {
        return inTransaction(Mode::write, std::forward<Fn>(fn));
    }
    // As write, for a transaction whose checks the database's own constraints and row locks
    // keep: on PostgreSQL it runs READ COMMITTED (each statement sees what committed before it;
    // no read of fn is tracked, so a concurrent writer never makes it fail and run again), and fn
    // locks the rows its decision rests on (SELECT ... FOR UPDATE) and leaves to a constraint
    // what no row lock covers (rows not yet there). Run again, as write is, when the database
    // reports a deadlock or a lost race. On SQLite the same as write.
    template <class Fn>
    auto writeLocking(Fn&& fn) {
        return inTransaction(Mode::writeLocking, std::forward<Fn>(fn));
    }
    // Runs fn with a connection in a read transaction (one consistent snapshot).
    template <class Fn>
    auto read(Fn&& fn) {
        return inTransaction(Mode::read, std::forward<Fn>(fn));
    }

    // Whether the database answers now (a readiness check).
    bool ready() noexcept;

    // Connections in the pool, not handed out.
    std::size_t pooled();
    // Connections the pool keeps open (caches emptied) once it has been quiet.
    static constexpr std::size_t kQuietConnections = 2;

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Backend backend() const { return backend_; }
    // The target with any password left out, for messages.
    std::string describe() const;

private:
    class Transaction {
    public:
        Transaction(Connection& c, const char* begin);
        ~Transaction();
        void commit();

    private:
        Connection& c_;
        bool done_ = false;
    };

    enum class Mode { read, write, writeLocking };

    template <class Fn>
    auto attempt(Mode mode, Fn& fn) {
        auto c = acquire();
        Transaction t(*c, beginText(mode));
        if constexpr (std::is_void_v<decltype(fn(*c))>) {
            fn(*c);
            t.commit();
        } else {
            auto result = fn(*c);
            t.commit();
            return result;
        }
    }

    template <class Fn>
    auto inTransaction(Mode mode, Fn&& fn) {
        std::unique_lock<FairQueue> queue(writers_, std::defer_lock);
        if (mode != Mode::read && backend_ == Backend::sqlite) queue.lock();
        for (int attemptNo = 1;; ++attemptNo) {
            try {
                return attempt(mode, fn);
            } catch (const DatabaseError& e) {
                if (!e.retryable() || attemptNo >= kMaxAttempts) throw;
                backOff(attemptNo);
            }
        }
    }

    static constexpr int kMaxAttempts = 40;
    const char* beginText(Mode mode) const;
    static void backOff(int attemptNo);
    std::unique_ptr<Connection> open();
    void release(std::unique_ptr<Connection> c);
    void keep();
    bool settle();

    using SteadyClock = std::chrono::steady_clock;
    struct Pooled {
        std::unique_ptr<Connection> connection;
        SteadyClock::time_point since;
        bool released = false; // its caches given back since it was last used
    };

    std::string target_;
    Backend backend_;
    DatabaseOptions options_;
    std::mutex mutex_;
    // Used last at the back, where acquire takes from, so a light load keeps reusing a few and
    // the rest grow quiet.
    std::vector<Pooled> idle_;
    std::condition_variable stop_;
    bool stopping_ = false;
    // Closes the connections of a burst once it is over (quietSeconds).
    std::thread keeper_;
    // SQLite allows one writer at a time; waiting here is a queue, where SQLite's own busy
    // handler would sleep and retry (and make the slowest writer wait far longer).
    FairQueue writers_;
};

// The back ends' connections.
std::unique_ptr<Connection> openSqlite(const std::string& path, const DatabaseOptions& options);
std::unique_ptr<Connection> openPostgres(const std::string& conninfo);

} // namespace orvessa::store
