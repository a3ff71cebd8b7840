// The shared back end: a PostgreSQL database through libpq. Statements are the store's own
// texts with their `?` / `?N` parameters renumbered as `$N`; values go as text (keys as bytes)
// and results come back as text, read the way SQLite's columns are read.

#include "store/Database.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace orvessa::store {

// `?` takes the number after the highest one so far, as in SQLite; `?N` is N. Quoted texts,
// quoted names and comments are copied unchanged. maxIndex receives the highest number.
std::string postgresParameters(const std::string& sql, int& maxIndex) {
    std::string out;
    out.reserve(sql.size() + 16);
    maxIndex = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            std::size_t end = sql.find(c, i + 1);
            if (end == std::string::npos) end = sql.size() - 1;
            out.append(sql, i, end - i + 1);
            i = end;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            std::size_t end = sql.find('\n', i);
            if (end == std::string::npos) end = sql.size() - 1;
            out.append(sql, i, end - i + 1);
            i = end;
        } else if (c == '?') {
            // A `?` without digits counts on from maxIndex: "a = ? AND b = ?3 AND c = ?" becomes
            // $1, $3, $4 and leaves maxIndex at 4. A repeated `?1` stays $1 both times, so one
            // bound value serves both places.
            int n = 0;
            std::size_t j = i + 1;
            while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9') n = n * 10 + (sql[j++] - '0');
            if (j == i + 1) n = maxIndex + 1;
            maxIndex = std::max(maxIndex, n);
            out += '$';
            out += std::to_string(n);
            // The loop's own ++i then lands on the first character after the digits.
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

std::string errorOf(const PGresult* res, PGconn* conn) {
    // Without a result the message can only come from the connection. libpq ends its messages with
    // a newline, which is stripped so the text can stand inside a longer one.
    std::string msg = res ? PQresultErrorMessage(res) : PQerrorMessage(conn);
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    return msg;
}

// Passes the SQLSTATE on with the message; it is empty when the failure has no result or the
// result carries no such field.
[[noreturn]] void fail(const PGresult* res, PGconn* conn, const std::string& context) {
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    throw DatabaseError(context + ": " + errorOf(res, conn), -1, state ? state : "");
}

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

class PgConnection;

// One statement with its parameters and its result. Binding only stores values; the first step()
// sends them through PgConnection::run, which brings back the complete result, and later steps
// just move row_ through it.
class PgCursor : public Cursor {
public:
    // name: of a prepared statement; or empty, and text is run on its own each time.
    PgCursor(PgConnection& conn, std::string name, std::string text, int params)
        : conn_(conn),
          name_(std::move(name)),
          text_(std::move(text)),
          values_(static_cast<std::size_t>(params)),
          set_(static_cast<std::size_t>(params), false),
          binary_(static_cast<std::size_t>(params), 0) {}

    void bindInt(int index, std::int64_t value) override { put(index, std::to_string(value), false); }
    void bindReal(int index, double value) override {
        char buf[32];
        // 17 significant digits are enough for a double to come back from its text as exactly the
        // same value.
        std::snprintf(buf, sizeof buf, "%.17g", value);
        put(index, buf, false);
    }
    void bindText(int index, std::string_view value) override { put(index, std::string(value), false); }
    void bindBlob(int index, const void* data, std::size_t size) override {
        put(index, std::string(static_cast<const char*>(data), size), true);
    }
    void bindNull(int index) override {
        // The range check comes first because the line below indexes without one. The old text
        // stays in values_, but run() sends NULL for a parameter whose set_ is false.
        slot(index);
        set_[static_cast<std::size_t>(index - 1)] = false;
    }

    bool step() override;
    // Dropping the result is what makes the next step() run the statement again. All parameters
    // fall back to NULL, so each use has to bind everything it needs.
    void reset() override {
        res_.reset();
        row_ = -1;
        std::fill(set_.begin(), set_.end(), false);
    }

    // The column readers need a current row, so they are valid only after step() has returned
    // true.
    bool isNull(int col) const override { return PQgetisnull(res_.get(), row_, col) != 0; }
    std::int64_t integer(int col) const override {
        const char* v = PQgetvalue(res_.get(), row_, col);
        // In text form a boolean is "t" or "f", which no integer starts with. A NULL column reads
        // as an empty string and so gives 0; isNull tells the two apart.
        if (*v == 't') return 1; // a boolean column
        if (*v == 'f') return 0;
        return std::strtoll(v, nullptr, 10);
    }
    double real(int col) const override { return std::strtod(PQgetvalue(res_.get(), row_, col), nullptr); }
    std::string text(int col) const override {
        return std::string(PQgetvalue(res_.get(), row_, col),
                           static_cast<std::size_t>(PQgetlength(res_.get(), row_, col)));
    }

private:
    void slot(int index) {
        // Parameter numbers start at 1 while the vectors start at 0, hence the index - 1 wherever
        // they are used.
        if (index < 1 || static_cast<std::size_t>(index) > values_.size())
            throw DatabaseError("bind: no parameter " + std::to_string(index) + " in " + name_, -1);
    }
    void put(int index, std::string value, bool binary) {
        slot(index);
        auto i = static_cast<std::size_t>(index - 1);
        values_[i] = std::move(value);
        set_[i] = true;
        binary_[i] = binary ? 1 : 0;
    }

    PgConnection& conn_;
    std::string name_, text_;
    std::vector<std::string> values_;
    std::vector<bool> set_;
    std::vector<int> binary_;
    Result res_;
    int row_ = -1;
};

// A transaction's BEGIN and COMMIT are held back as state here: pendingBegin_ is a BEGIN not yet
// sent, commitNext_ asks for the COMMIT to travel with the next run statement, and committed_
// tells end() that it did.
class PgConnection : public Connection {
public:
    explicit PgConnection(const std::string& conninfo) {
        conn_ = PQconnectdb(conninfo.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            // PQconnectdb hands back a connection object even when it fails. Its message has to be
            // copied before PQfinish frees it, and the destructor will not run after a throw from
            // here.
            std::string msg = "cannot connect to the database: " + errorOf(nullptr, conn_);
            PQfinish(conn_);
            conn_ = nullptr;
            throw DatabaseError(msg, -1, "08001");
        }
        // Notices ("already exists, skipping") are not errors and have no reader here.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
        if (PQsetClientEncoding(conn_, "UTF8") != 0) fail(nullptr, conn_, "client encoding");
    }
    ~PgConnection() override {
        cache_.clear();
        PQfinish(conn_);
    }

    Backend backend() const override { return Backend::postgres; }

    Statement prepare(const std::string& sql) override {
        auto it = cache_.find(sql);
        if (it == cache_.end()) {
            int params = 0;
            std::string text = postgresParameters(sql, params);
            // Entries stay in the cache as long as the connection lives, so its size gives a new
            // name each time: s1, s2 and so on.
            std::string name = "s" + std::to_string(cache_.size() + 1);
            // No parameter types are given, so the server infers them from the statement. A
            // pending BEGIN is not sent for this; a prepared statement belongs to the session, not
            // to a transaction.
            Result res(PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr));
            if (PQresultStatus(res.get()) != PGRES_COMMAND_OK) fail(res.get(), conn_, "prepare `" + sql + "`");
            it = cache_.emplace(sql, std::make_unique<PgCursor>(*this, name, std::string(), params)).first;
        }
        // The cached one's rows are still being read: this use runs the text on its own.
        if (it->second->busy) {
            // The cached cursor was given an empty text, so the conversion is done again here. The
            // empty name makes run() send the text itself.
            int params = 0;
            std::string text = postgresParameters(sql, params);
            return Statement(std::make_unique<PgCursor>(*this, std::string(), std::move(text), params));
        }
        return Statement(*it->second);
    }

    // The BEGIN waits for the transaction's first statement and goes out with it in one
    // pipeline: a round trip less for every transaction.
    void begin(const char* text) override {
        if (!pendingBegin_.empty()) throw DatabaseError("a transaction is already open", -1);
        pendingBegin_ = text;
    }
    void end(bool commit) override {
        // Nothing ran: there is no transaction on the server to end. Or the last statement took
        // the COMMIT with it.
        bool committed = committed_;
        // Both flags are cleared on every path, so nothing carries over into the next transaction.
        committed_ = commitNext_ = false;
        if (!pendingBegin_.empty()) {
            pendingBegin_.clear();
            return;
        }
        if (committed) return;
        Result res(PQexec(conn_, commit ? "COMMIT" : "ROLLBACK"));
        if (PQresultStatus(res.get()) != PGRES_COMMAND_OK) fail(res.get(), conn_, commit ? "commit" : "rollback");
    }
    // Only for the last statement of a transaction: whatever runs after it is outside.
    void commitWithNext() override { commitNext_ = true; }

    void exec(const std::string& sql) override {
        // PQexec cannot be part of a pipeline, so a waiting BEGIN goes out by itself first.
        sendBegin();
        Result res(PQexec(conn_, sql.c_str()));
        auto status = PQresultStatus(res.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(res.get(), conn_, "exec");
    }

    std::int64_t lastInsertId() override {
        // lastval() is the sequence value most recently generated in this session, so this has to
        // follow the INSERT on the same connection.
        auto st = prepare("SELECT lastval()");
        if (!st.step()) throw DatabaseError("no generated key", -1);
        return st.integer(0);
    }
    int changes() const override { return changes_; }
    // True only with no transaction open or half prepared on either side: nothing waiting here,
    // and the server's session idle and out of pipeline mode.
    bool reusable() const override {
        return pendingBegin_.empty() && !commitNext_ && PQstatus(conn_) == CONNECTION_OK &&
               PQtransactionStatus(conn_) == PQTRANS_IDLE && PQpipelineStatus(conn_) == PQ_PIPELINE_OFF;
    }

    Result run(const std::string& name, const std::string& text, const std::vector<std::string>& values,
               const std::vector<bool>& set, const std::vector<int>& binary) {
        std::vector<const char*> ptrs(values.size());
        std::vector<int> lengths(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            // A null pointer is how libpq is told NULL. The pointers borrow from values, which
            // outlives the call; the lengths matter only for the binary parameters.
            ptrs[i] = set[i] ? values[i].c_str() : nullptr;
            lengths[i] = static_cast<int>(values[i].size());
        }
        int n = static_cast<int>(values.size());
        Result res;
        if (!pendingBegin_.empty() || commitNext_) {
            res = pipelined(name, text, n, ptrs.data(), lengths.data(), binary.data());
        } else {
            res.reset(name.empty()
                          ? PQexecParams(conn_, text.c_str(), n, nullptr, ptrs.data(), lengths.data(), binary.data(), 0)
                          : PQexecPrepared(conn_, name.c_str(), n, ptrs.data(), lengths.data(), binary.data(), 0));
        }
        auto status = PQresultStatus(res.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(res.get(), conn_, "step");
        // Empty for commands without a row count, such as CREATE TABLE, which leave changes_ as it
        // was. A SELECT has a count too, so changes() must be read before another query,
        // lastInsertId() included.
        const char* tuples = PQcmdTuples(res.get());
        if (*tuples) changes_ = std::atoi(tuples);
        return res;
    }

private:
    void sendBegin() {
        if (pendingBegin_.empty()) return;
        std::string text = std::move(pendingBegin_);
        // Cleared before the send, so a BEGIN that fails is not sent a second time.
        pendingBegin_.clear();
        Result res(PQexec(conn_, text.c_str()));
        if (PQresultStatus(res.get()) != PGRES_COMMAND_OK) fail(res.get(), conn_, "begin");
    }

    // One statement in one pipeline with the pending BEGIN before it and the COMMIT after it,
    // as asked; the statement's result, or the failure of the BEGIN or the COMMIT.
    Result pipelined(const std::string& name, const std::string& text, int n, const char* const* values,
                     const int* lengths, const int* binary) {
        // Both requests are taken over and cleared before anything can fail, so an error below
        // leaves neither behind for a later statement.
        std::string begin = std::move(pendingBegin_);
        pendingBegin_.clear();
        bool commit = commitNext_;
        commitNext_ = false;
        auto simple = [&](const char* command) {
            return PQsendQueryParams(conn_, command, 0, nullptr, nullptr, nullptr, nullptr, 0) != 0;
        };
        if (!PQenterPipelineMode(conn_)) fail(nullptr, conn_, "pipeline");
        // The order of the operands is the order on the wire, and the first failed send skips the
        // rest.
        bool sent = (begin.empty() || simple(begin.c_str())) &&
                    (name.empty() ? PQsendQueryParams(conn_, text.c_str(), n, nullptr, values, lengths, binary, 0)
                                  : PQsendQueryPrepared(conn_, name.c_str(), n, values, lengths, binary, 0)) &&
                    (!commit || simple("COMMIT")) && PQpipelineSync(conn_);
        // Each query's results end with a null; the sync point ends the pipeline.
        int queries = (begin.empty() ? 0 : 1) + 1 + (commit ? 1 : 0);
        // One slot per query in sending order: with BEGIN and COMMIT there are three and the
        // statement is in slot 1; without a BEGIN it is in slot 0.
        std::vector<Result> results(static_cast<std::size_t>(queries));
        int query = 0;
        bool lastWasEnd = false;
        while (sent) {
            PGresult* r = PQgetResult(conn_);
            if (!r) {
                // One null only closes the current query. A second in a row, or a lost connection,
                // means no more will come, and stopping here keeps the loop from spinning.
                if (lastWasEnd || PQstatus(conn_) != CONNECTION_OK) break;
                lastWasEnd = true;
                ++query;
                continue;
            }
            lastWasEnd = false;
            if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
                PQclear(r);
                break;
            }
            // The first result of each query is kept and any further one is freed, since every
            // PGresult read has to be cleared by someone.
            if (query < queries && !results[static_cast<std::size_t>(query)])
                results[static_cast<std::size_t>(query)].reset(r);
            else
                PQclear(r);
        }
        // Leaving pipeline mode is tried even when a send failed, as the connection is of no use
        // to ordinary calls while in it.
        if (!PQexitPipelineMode(conn_) || !sent) fail(nullptr, conn_, "pipeline");
        Result res = std::move(results[begin.empty() ? 0 : 1]);
        // Checked before the statement's own result: once BEGIN fails, the server skips the rest
        // of the pipeline, and the statement would report only that it was aborted.
        if (!begin.empty() && PQresultStatus(results[0].get()) != PGRES_COMMAND_OK)
            fail(results[0].get(), conn_, "begin");
        // If the statement failed, committed_ stays false and run() raises the error, so end()
        // still sends its ROLLBACK.
        auto status = PQresultStatus(res.get());
        if (commit && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)) {
            // A refused COMMIT (a lost race) is the transaction's failure.
            if (PQresultStatus(results.back().get()) != PGRES_COMMAND_OK) fail(results.back().get(), conn_, "commit");
            committed_ = true;
        }
        return res;
    }

    PGconn* conn_ = nullptr;
    // Keyed by the store's own text, before its parameters are renumbered.
    std::unordered_map<std::string, std::unique_ptr<PgCursor>> cache_;
    int changes_ = 0;
    std::string pendingBegin_;
    bool commitNext_ = false, committed_ = false;
};

bool PgCursor::step() {
    if (!res_) {
        // Blob parameters go as bytes; everything else as text whose type the statement gives.
        res_ = conn_.run(name_, text_, values_, set_, binary_);
        row_ = -1;
    }
    // row_ starts at -1, so the first call lands on row 0. A command without rows has zero tuples
    // and gives false at once; further calls stay false without running it again.
    return ++row_ < PQntuples(res_.get());
}

} // namespace

std::unique_ptr<Connection> openPostgres(const std::string& conninfo) {
    return std::make_unique<PgConnection>(conninfo);
}

} // namespace orvessa::store
