#pragma once
// A small SQLite layer: a pool of connections (one per worker thread in practice), each with its
// own cache of prepared statements. SQL text lives only in the store classes; values always
// travel as bound parameters.

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace orvessa::store {

class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const std::string& what, int code) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

class Connection;

// One prepared statement in use. Parameters are numbered from 1 as in SQLite; columns from 0.
// The statement is reset when the object goes out of scope so the cache can hand it out again.
// A cached statement is marked busy meanwhile; one asked for again while busy (a query run
// inside the loop over its own rows) is a fresh one, finalised at the end.
class Statement {
public:
    Statement(sqlite3_stmt* stmt, sqlite3* db, bool* busy) : stmt_(stmt), db_(db), busy_(busy) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view value);
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
    Statement& bindBlob(int index, const void* data, std::size_t size);
    Statement& bindNull(int index);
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
    bool step();
    // Runs a statement that returns no rows.
    void run();

    bool isNull(int col) const;
    std::int64_t integer(int col) const;
    double real(int col) const;
    std::string text(int col) const;
    std::optional<std::int64_t> optInteger(int col) const;
    std::optional<std::string> optText(int col) const;

private:
    sqlite3_stmt* stmt_;
    sqlite3* db_;
    bool* busy_; // the cache's mark, or nullptr for a statement of its own
};

class Connection {
public:
    explicit Connection(const std::string& path);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // A statement from this connection's cache, prepared on first use.
    Statement prepare(const std::string& sql);
    // Runs one or more statements without parameters (schema scripts, pragmas).
    void exec(const std::string& sql);
    std::int64_t lastInsertId() const;
    int changes() const;
    sqlite3* handle() const { return db_; }

private:
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool busy = false;
    };
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, Cached> cache_;
};

// Pool of connections to one database file.
class Database {
public:
    explicit Database(std::string path);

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

    // Runs fn inside one transaction on one connection; commits when fn returns, rolls back
    // when it throws. Write transactions start IMMEDIATE so that two writers never both read
    // a state the other is about to change (check-then-insert stays safe).
    template <class Fn>
    auto write(Fn&& fn) {
        return inTransaction(true, std::forward<Fn>(fn));
    }
    // Runs fn with a connection in a read transaction (one consistent snapshot).
    template <class Fn>
    auto read(Fn&& fn) {
        return inTransaction(false, std::forward<Fn>(fn));
    }

    const std::string& path() const { return path_; }

private:
    class Transaction {
    public:
        Transaction(Connection& c, bool immediate);
        ~Transaction();
        void commit();

    private:
        Connection& c_;
        bool done_ = false;
    };

    template <class Fn>
    auto inTransaction(bool immediate, Fn&& fn) {
        auto c = acquire();
        Transaction t(*c, immediate);
        if constexpr (std::is_void_v<decltype(fn(*c))>) {
            fn(*c);
            t.commit();
        } else {
            auto result = fn(*c);
            t.commit();
            return result;
        }
    }

    void release(std::unique_ptr<Connection> c);

    std::string path_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

} // namespace orvessa::store
