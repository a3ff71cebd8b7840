// The store calls behind the two loaded operations, without HTTP, over the demo data.

#include "BenchData.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

using namespace orvessa;
using Demo = bench::BenchDatabase;

Demo& demo() {
    static bench::BenchDatabase d;
    return d;
}

// The demo data with n more orders, all of the demo customer; one at a time, built on first use.
bench::BenchDatabase& grown(std::int64_t n) {
    static std::map<std::int64_t, std::unique_ptr<bench::BenchDatabase>> sizes;
    auto& d = sizes[n];
    if (!d) {
        sizes.clear();
        auto& fresh = sizes[n];
        fresh = std::make_unique<bench::BenchDatabase>();
        bench::addOrders(fresh->store(), n);
        return *fresh;
    }
    return *d;
}

store::FreeSearch tomorrowAt11() {
    store::FreeSearch s;
    s.projectkkId = 1;
    s.minutes = 60;
    s.cityId = "sh";
    s.start = util::DateTime::fromSeconds(util::systemNow() + util::kDay).date().seconds() + 11 * util::kHour;
    s.from = {121.515894, 31.298978};
    s.paging = {1, 50};
    return s;
}

void SearchFreeTechnicians(benchmark::State& state) {
    auto& st = demo().store();
    auto s = tomorrowAt11();
    for (auto _ : state) benchmark::DoNotOptimize(st.technicians.searchFree(s));
}
// Also from several threads at once, each on its own pooled connection: the store itself scales.
BENCHMARK(SearchFreeTechnicians)->Threads(1)->Threads(4)->Threads(8)->Threads(14)->UseRealTime();

void OrderRecord(benchmark::State& state) {
    auto& st = demo().store();
    for (auto _ : state) benchmark::DoNotOptimize(st.orders.record(1));
}
BENCHMARK(OrderRecord);

void TakenStartsOfADay(benchmark::State& state) {
    auto& st = demo().store();
    auto day = util::DateTime::fromSeconds(util::systemNow() + util::kDay);
    for (auto _ : state) benchmark::DoNotOptimize(st.technicians.takenStarts(1, 90, day));
}
BENCHMARK(TakenStartsOfADay);

void IncomeAndRanking(benchmark::State& state) {
    auto& st = demo().store();
    for (auto _ : state) benchmark::DoNotOptimize(st.technicians.incomeAndRanking(1));
}
BENCHMARK(IncomeAndRanking);

// Growth: the same reads with 1k, 10k and 100k orders in the database (all of one customer).
void SearchFreeTechniciansGrowth(benchmark::State& state) {
    auto& st = grown(state.range(0)).store();
    auto s = tomorrowAt11();
    for (auto _ : state) benchmark::DoNotOptimize(st.technicians.searchFree(s));
}
BENCHMARK(SearchFreeTechniciansGrowth)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Pages as the customer's own session asks for them (the session is read in the same statement).
auto customerPages(store::Store& st) {
    return [&st, token = st.sessions.create({store::Role::customer, 1}, util::kDay)](store::Paging paging) {
        return st.orders.pageForSession({store::Role::customer, 1}, 1, paging, token, st.clock()());
    };
}

void CustomerOrderListFirstPageGrowth(benchmark::State& state) {
    auto page = customerPages(grown(state.range(0)).store());
    for (auto _ : state) benchmark::DoNotOptimize(page({1, 10}));
}
BENCHMARK(CustomerOrderListFirstPageGrowth)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A page of 20 rows nine tenths of the way down the customer's list.
void CustomerOrderListDeepPageGrowth(benchmark::State& state) {
    auto pageAt = customerPages(grown(state.range(0)).store());
    int page = static_cast<int>(state.range(0) * 9 / 10 / 20);
    for (auto _ : state) benchmark::DoNotOptimize(pageAt({page, 20}));
}
BENCHMARK(CustomerOrderListDeepPageGrowth)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A technician's day and month income and three rankings among all technicians.
void IncomeAndRankingGrowth(benchmark::State& state) {
    auto& st = grown(state.range(0)).store();
    for (auto _ : state) benchmark::DoNotOptimize(st.technicians.incomeAndRanking(1));
}
BENCHMARK(IncomeAndRankingGrowth)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
