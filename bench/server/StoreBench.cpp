// The store calls behind the two loaded operations, without HTTP, over the demo data.

#include "seed/DemoSeed.h"
#include "store/Store.h"
#include "util/Secrets.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>

namespace {

using namespace orvessa;

struct Demo {
    std::filesystem::path dir;
    std::unique_ptr<store::Store> store;
    Demo() {
        util::initSecrets();
        dir = std::filesystem::temp_directory_path() / ("orvessa-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        store = std::make_unique<store::Store>((dir / "bench.db").string(), util::systemNow);
        seed::DemoAccounts accounts;
        accounts.cost = util::PasswordCost::minimum();
        seed::seedDemo(*store, (dir / "media").string(), accounts);
    }
    ~Demo() {
        store.reset();
        std::filesystem::remove_all(dir);
    }
};

Demo& demo() {
    static Demo d;
    return d;
}

void SearchFreeTechnicians(benchmark::State& state) {
    auto& st = *demo().store;
    store::FreeSearch s;
    s.projectkkId = 1;
    s.minutes = 60;
    s.cityId = "sh";
    s.start = util::DateTime::fromSeconds(util::systemNow() + util::kDay).date().seconds() + 11 * util::kHour;
    s.from = {121.515894, 31.298978};
    s.paging = {1, 50};
    for (auto _ : state) benchmark::DoNotOptimize(st.technicians.searchFree(s));
}
BENCHMARK(SearchFreeTechnicians);

void OrderRecord(benchmark::State& state) {
    auto& st = *demo().store;
    for (auto _ : state) benchmark::DoNotOptimize(st.orders.record(1));
}
BENCHMARK(OrderRecord);

void TakenStartsOfADay(benchmark::State& state) {
    auto& st = *demo().store;
    auto day = util::DateTime::fromSeconds(util::systemNow() + util::kDay);
    for (auto _ : state) benchmark::DoNotOptimize(st.technicians.takenStarts(1, 90, day));
}
BENCHMARK(TakenStartsOfADay);

} // namespace
