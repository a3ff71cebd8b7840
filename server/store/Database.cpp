#include "store/Database.h"

#include <chrono>
#include <random>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <regex>
#include <thread>

namespace orvessa::store {

bool isPostgresTarget(const std::string& target) {
    if (target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0) return true;
    // A key=value connection string names at least one of these; a file name has no "=".
    static const std::regex keyword(R"((^|\s)(host|hostaddr|dbname|service|user|port)\s*=)");
    return std::regex_search(target, keyword);
}

bool DatabaseError::retryable() const {
    // serialization_failure, deadlock_detected; under SERIALIZABLE a unique or exclusion
    // violation between two concurrent inserts is the same lost race seen from the index.
    return sqlstate_ == "40001" || sqlstate_ == "40P01" || sqlstate_ == "23505" || sqlstate_ == "23P01";
}

Database::Database(std::string target, DatabaseOptions options)
    : target_(std::move(target)),
      backend_(isPostgresTarget(target_) ? Backend::postgres : Backend::sqlite),
      options_(options) {
    if (options_.quietSeconds > 0) keeper_ = std::thread([this] { keep(); });
}

Database::~Database() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    if (keeper_.joinable()) keeper_.join();
}

std::string Database::describe() const {
    if (backend_ == Backend::sqlite) return target_;
    // postgresql://user:secret@host/db and password=secret lose the secret.
    static const std::regex uriPassword(R"(^(postgres(ql)?://[^:@/]*):[^@/]*@)");
    static const std::regex keyPassword(R"(password\s*=\s*('[^']*'|\S+))");
    std::string out = std::regex_replace(target_, uriPassword, "$1:***@");
    return std::regex_replace(out, keyPassword, "password=***");
}

Database::Lease::~Lease() {
    if (c_) db_->release(std::move(c_));
}

std::unique_ptr<Connection> Database::open() {
    if (backend_ == Backend::postgres) return openPostgres(target_);
    return openSqlite(target_, options_);
}

Database::Lease Database::acquire() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto c = std::move(idle_.back().connection);
            idle_.pop_back();
            return Lease(*this, std::move(c));
        }
    }
    return Lease(*this, open());
}

void Database::release(std::unique_ptr<Connection> c) {
    // A connection left inside a transaction or broken is not reused; beyond the idle bound,
    // connections opened for a burst are closed so memory returns to its idle size.
    if (!c->reusable()) return;
    std::lock_guard lock(mutex_);
    if (static_cast<int>(idle_.size()) >= options_.idleConnections) return;
    idle_.push_back({std::move(c), SteadyClock::now()});
}

std::size_t Database::pooled() {
    std::lock_guard lock(mutex_);
    return idle_.size();
}

void Database::keep() {
    // Checked a few times per quiet period, so a connection closes at most a third late.
    auto quiet = std::chrono::seconds(options_.quietSeconds);
    auto tick = std::chrono::duration_cast<std::chrono::milliseconds>(quiet) / 3;
    std::unique_lock lock(mutex_);
    while (!stop_.wait_for(lock, tick, [&] { return stopping_; })) {
        lock.unlock();
        bool gaveBack = settle();
        // What the closed connections and emptied caches freed stays with the allocator's
        // per-thread arenas otherwise, and the process keeps its peak size for good.
#if defined(__GLIBC__)
        if (gaveBack) malloc_trim(0);
#else
        (void)gaveBack;
#endif
        lock.lock();
    }
}

bool Database::settle() {
    auto quietSince = SteadyClock::now() - std::chrono::seconds(options_.quietSeconds);
    std::vector<std::unique_ptr<Connection>> closing;
    bool gaveBack = false;
    {
        std::lock_guard lock(mutex_);
        // The oldest are at the front; of those gone quiet, all but the last kQuietConnections
        // of the pool close, and those stay with their caches given back.
        std::size_t quiet = 0;
        while (quiet < idle_.size() && idle_[quiet].since <= quietSince) ++quiet;
        std::size_t spare = idle_.size() > kQuietConnections ? idle_.size() - kQuietConnections : 0;
        std::size_t close = std::min(quiet, spare);
        for (std::size_t i = 0; i < close; ++i) closing.push_back(std::move(idle_[i].connection));
        idle_.erase(idle_.begin(), idle_.begin() + static_cast<std::ptrdiff_t>(close));
        for (std::size_t i = 0; i < quiet - close; ++i) {
            if (idle_[i].released) continue;
            idle_[i].connection->releaseMemory();
            idle_[i].released = gaveBack = true;
        }
    }
    return gaveBack || !closing.empty();
}

bool Database::ready() noexcept {
    try {
        auto c = acquire();
        auto st = c->prepare("SELECT 1");
        return st.step();
    } catch (...) { return false; }
}

const char* Database::beginText(Mode mode) const {
    if (backend_ == Backend::sqlite) return mode == Mode::read ? "BEGIN" : "BEGIN IMMEDIATE";
    switch (mode) {
        case Mode::read:
            return "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
        case Mode::write:
            return "BEGIN ISOLATION LEVEL SERIALIZABLE";
        case Mode::writeLocking:
            return "BEGIN ISOLATION LEVEL READ COMMITTED";
    }
    return "BEGIN";
}

void Database::backOff(int attemptNo) {
    // Random and growing, so the transactions that collided do not collide again in step.
    thread_local std::minstd_rand random(std::random_device{}());
    int ceiling = std::min(50, 1 << std::min(attemptNo, 6));
    std::this_thread::sleep_for(std::chrono::microseconds(100 * (1 + random() % static_cast<unsigned>(ceiling))));
}

Database::Transaction::Transaction(Connection& c, const char* begin) : c_(c) { c_.begin(begin); }

Database::Transaction::~Transaction() {
    if (!done_) {
        try {
            c_.end(false);
        } catch (...) {
            // The connection is dropped by the pool if it is still inside a transaction.
        }
    }
}

void Database::Transaction::commit() {
    c_.end(true);
    done_ = true;
}

} // namespace orvessa::store
