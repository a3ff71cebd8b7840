// A technician's income and rankings come from totals the database keeps per month and in all;
// they must give the figures a sum over every finished order gives, on either back end, as
// orders come, finish, are paid, cancelled, reassigned or go.

#include "TestServer.h"

#include "store/Migrations.h"
#include "util/Money.h"

#include <map>

namespace orvessa::testing {
namespace {

using util::CivilSeconds;

CivilSeconds at(const char* dateTime) { return util::parseDateTime(dateTime)->seconds(); }

struct Earning {
    std::int64_t technician;
    CivilSeconds finishedAt;
    std::int64_t fen;
};

// Every finished order's earning, summed here rather than by the database.
std::vector<Earning> earnings(store::Store& st) {
    std::vector<Earning> out;
    st.db.read([&](store::Connection& c) {
        auto q = c.prepare(
            "SELECT technician_id, finished_at, state, mony_fen, add_money_fen FROM orderform "
            "WHERE state IN (1, 2) AND technician_id IS NOT NULL AND finished_at IS NOT NULL");
        while (q.step())
            out.push_back(
                {q.integer(0), q.integer(1), q.integer(3) + (q.integer(2) == 1 ? q.optInteger(4).value_or(0) : 0)});
    });
    return out;
}

CivilSeconds monthOf(CivilSeconds t) {
    auto d = util::DateTime::fromSeconds(t);
    return util::DateTime{d.year, d.month, 1}.seconds();
}

std::map<std::int64_t, std::int64_t> incomes(const std::vector<Earning>& all, CivilSeconds from, CivilSeconds to) {
    std::map<std::int64_t, std::int64_t> out;
    for (auto& e : all)
        if (e.finishedAt >= from && e.finishedAt < to) out[e.technician] += e.fen;
    return out;
}

std::int64_t rankIn(const std::map<std::int64_t, std::int64_t>& income, std::int64_t id) {
    auto mine = income.contains(id) ? income.at(id) : 0;
    std::int64_t rank = 1;
    for (auto& [other, fen] : income) rank += fen > mine;
    return rank;
}

json expectedAnswer(const std::vector<Earning>& all, std::int64_t id, CivilSeconds now) {
    CivilSeconds today = util::DateTime::fromSeconds(now).date().seconds();
    CivilSeconds month = monthOf(now), last = monthOf(month - 1), next = monthOf(month + 32 * util::kDay);
    auto day = incomes(all, today, today + util::kDay);
    auto thisMonth = incomes(all, month, next);
    auto total = incomes(all, std::numeric_limits<CivilSeconds>::min(), std::numeric_limits<CivilSeconds>::max());
    return json{{"dayIncome", util::yuan(day[id])},
                {"monthIncome", util::yuan(thisMonth[id])},
                {"monthRanking", rankIn(thisMonth, id)},
                {"lastMonthRanking", rankIn(incomes(all, last, month), id)},
                {"totalRanking", rankIn(total, id)}};
}

// Kept rows that disagree with the sums, as "span start technician: kept vs summed".
std::vector<std::string> tallyMismatches(store::Store& st) {
    std::map<std::tuple<std::string, CivilSeconds, std::int64_t>, std::int64_t> summed, kept;
    for (auto& e : earnings(st)) {
        summed[{"month", monthOf(e.finishedAt), e.technician}] += e.fen;
        summed[{"all", 0, e.technician}] += e.fen;
    }
    st.db.read([&](store::Connection& c) {
        auto q = c.prepare("SELECT span, start_at, technician_id, income_fen FROM income_tally WHERE income_fen <> 0");
        while (q.step()) kept[{q.text(0), q.integer(1), q.integer(2)}] = q.integer(3);
    });
    std::vector<std::string> out;
    auto describe = [](auto& key) {
        return std::get<0>(key) + " " + std::to_string(std::get<1>(key)) + " " + std::to_string(std::get<2>(key));
    };
    for (auto& [key, fen] : summed)
        if (!kept.contains(key) || kept[key] != fen)
            out.push_back(describe(key) + ": kept " + std::to_string(kept[key]) + ", summed " + std::to_string(fen));
    for (auto& [key, fen] : kept)
        if (!summed.contains(key)) out.push_back(describe(key) + ": kept " + std::to_string(fen) + ", summed 0");
    return out;
}

std::vector<std::int64_t> technicians(store::Store& st) {
    std::vector<std::int64_t> ids;
    st.db.read([&](store::Connection& c) {
        auto q = c.prepare("SELECT id FROM technician ORDER BY id");
        while (q.step()) ids.push_back(q.integer(0));
    });
    return ids;
}

void expectSameFigures(TestServer& s, CivilSeconds now, const std::string& when) {
    s.setNow(now);
    EXPECT_EQ(tallyMismatches(s.store()), std::vector<std::string>{}) << when;
    auto all = earnings(s.store());
    for (auto id : technicians(s.store()))
        EXPECT_EQ(s.store().technicians.incomeAndRanking(id), expectedAnswer(all, id, now))
            << when << ", technician " << id;
}

// Orders on every side of the periods' edges, in states that earn and states that do not.
void addOrders(TestServer& s) {
    const auto& f = s.fx();
    struct Row {
        std::optional<std::int64_t> technician;
        int state;
        std::int64_t monyFen;
        std::optional<std::int64_t> addFen;
        std::optional<const char*> finished;
    };
    const Row rows[] = {
        {f.near, 1, 10000, 3000, "2015-03-02 12:00"},       // this month, additional amount paid
        {f.near, 1, 7000, {}, "2015-03-01 00:00"},          // the month's first second
        {f.dayShift, 1, 25000, {}, "2015-03-05 12:00"},     //
        {f.dayShift, 2, 9000, 2000, "2015-02-20 12:00"},    // additional amount not paid yet
        {f.beijing, 1, 30000, {}, "2015-02-28 23:59:59"},   // last month's last second
        {f.facialOnly, 1, 50000, {}, "2014-12-31 18:00"},   // earlier: the total only
        {f.beijing, -2, 99900, {}, "2015-03-03 12:00"},     // cancelled: earns nothing
        {f.near, 0, 88800, {}, {}},                         // under way
        {{}, -1, 77700, {}, {}},                            // on call, nobody assigned yet
        {f.dayShift, 1, 12300, {}, {}},                     // finished without a time
        {f.facialOnly, 1, 4500, {}, "2015-03-08 23:59:59"}, // today's last second
    };
    s.store().db.write([&](store::Connection& c) {
        int n = 0;
        for (auto& r : rows) {
            store::NewOrder o;
            o.orderNum = "I" + std::to_string(++n);
            o.customerId = f.bob;
            o.technicianId = r.technician;
            o.projectId = f.massage60;
            o.startAt = r.finished ? std::optional(at(*r.finished) - util::kHour) : std::nullopt;
            o.baseFen = o.monyFen = r.monyFen;
            o.addMoneyFen = r.addFen;
            o.state = r.state;
            o.createdAt = at("2014-12-01 12:00");
            if (r.finished) o.finishedAt = at(*r.finished);
            store::SeedStore::order(c, o);
        }
    });
}

class IncomeTally : public ::testing::Test {
protected:
    TestServer s;
    const CivilSeconds fixtureNow = at("2015-03-08 09:00");
};

TEST_F(IncomeTally, FollowsOrdersThroughTheirLives) {
    const auto& f = s.fx();
    expectSameFigures(s, fixtureNow, "the fixture");
    addOrders(s);
    expectSameFigures(s, fixtureNow, "more orders");

    auto& flow = s.store().orderFlow;
    s.store().db.write([&](store::Connection& c) {
        c.prepare("UPDATE customer SET balance_fen = 1000000 WHERE id IN (?, ?)").with(f.alice, f.bob).run();
    });
    // Near's order under way ends before he starts the paid one, which he does when it is due.
    auto serving = s.store().db.read([&](store::Connection& c) {
        auto q = c.prepare("SELECT id FROM orderform WHERE order_num = 'I8'");
        q.step();
        return q.integer(0);
    });
    ASSERT_TRUE(flow.finish(serving, 0).ok());
    s.setNow(at("2015-03-08 13:30"));
    ASSERT_TRUE(flow.start(f.paidOrder, util::kHour).ok());
    s.setNow(at("2015-03-08 16:00"));
    ASSERT_TRUE(flow.finish(f.paidOrder, 5000).ok());
    expectSameFigures(s, at("2015-03-08 16:00"), "finished with an additional amount");
    ASSERT_TRUE(flow.payAddMoneyFromBalance(f.paidOrder).ok());
    expectSameFigures(s, at("2015-03-08 16:00"), "the additional amount paid");
    s.setNow(at("2015-03-08 10:30"));
    ASSERT_TRUE(flow.finish(f.underWay, 0).ok());
    ASSERT_TRUE(flow.cancel(f.bobOrder).ok());
    expectSameFigures(s, at("2015-03-08 10:30"), "a finish and a cancellation");

    // An operator's corrections in the database: another technician, another finish time in
    // another month, another amount, an order removed.
    s.store().db.write([&](store::Connection& c) {
        c.prepare("UPDATE orderform SET technician_id = ? WHERE id = ?").with(f.beijing, f.underWay).run();
        c.prepare("UPDATE orderform SET finished_at = ? WHERE order_num = 'I3'").with(at("2015-02-03 12:00")).run();
        c.prepare("UPDATE orderform SET mony_fen = 1, add_money_fen = 99 WHERE order_num = 'I1'").run();
        c.prepare("UPDATE orderform SET state = 1 WHERE order_num = 'I4'").run();
        c.prepare("DELETE FROM orderform WHERE order_num IN ('I5', 'I6')").run();
    });
    expectSameFigures(s, fixtureNow, "corrections");
    // A month later, March is the last month and April has nothing yet.
    expectSameFigures(s, at("2015-04-01 00:30"), "the next month");
}

TEST_F(IncomeTally, StartsFromTheOrdersAlreadyThere) {
    // A database from before the kept totals (version 4): the new versions count what they find.
    constexpr int kBeforeTotals = 4;
    addOrders(s);
    auto& db = s.store().db;
    db.write([&](store::Connection& c) {
        if (c.backend() == store::Backend::sqlite) {
            c.exec(
                "DROP TRIGGER orderform_income_insert; DROP TRIGGER orderform_income_delete; "
                "DROP TRIGGER orderform_income_update_old; DROP TRIGGER orderform_income_update_new; "
                "DROP TABLE income_tally; DROP INDEX orderform_holding; "
                "DROP INDEX session_by_user; CREATE INDEX session_user ON session(user_kind, user_id); "
                "DROP TABLE orderform_reschedule;");
        } else {
            c.exec(
                "DROP TABLE income_tally; DROP FUNCTION orderform_income CASCADE; DROP FUNCTION order_earning; "
                "DROP FUNCTION income_month; DROP INDEX orderform_holding; DROP TABLE orderform_reschedule; "
                "ALTER TABLE orderform DROP CONSTRAINT orderform_no_overlap; UPDATE schema_version SET version = " +
                std::to_string(kBeforeTotals));
        }
    });
    // SQLite's schema version is not transactional work of its own; set it outside.
    if (db.backend() == store::Backend::sqlite)
        db.acquire()->exec("PRAGMA user_version = " + std::to_string(kBeforeTotals));
    store::Store reopened(s.databaseTarget(), [&] { return fixtureNow; });
    EXPECT_EQ(tallyMismatches(reopened), std::vector<std::string>{});
    auto all = earnings(reopened);
    for (auto id : technicians(reopened))
        EXPECT_EQ(reopened.technicians.incomeAndRanking(id), expectedAnswer(all, id, fixtureNow)) << id;
}

} // namespace
} // namespace orvessa::testing
