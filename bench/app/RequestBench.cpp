// Decoding an order-list answer into what the list rows show, and one request's round trip
// through the app's request path (UrlManager over curl) to a server on loopback.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <thread>

#include "app/AllPages.h"
#include "app/Services.h"
#include "app/data/Globe.h"
#include "app/manager/Records.h"
#include "app/manager/UrlEvent.h"
#include "app/manager/UrlManager.h"
#include "display/EventLoop.h"
#include "platform/CurlHttp.h"
#include "platform/Dispatcher.h"

namespace {

// Builds the answer with nlohmann's nested braces: the additional pair around a project or
// technician makes each an array of one object, the shape rec::first reads below. mony is a JSON
// number where the other fields the benchmark reads are strings, so rec::text meets both kinds.
std::string orderListAnswer(int rows) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < rows; ++i)
        list.push_back({{"id", std::to_string(1000 + i)},
                        {"orderNum", "OV2026122200" + std::to_string(i)},
                        {"state", "-1"},
                        {"name", "王女士"},
                        {"phone", "13800138000"},
                        {"time", "2026-12-23T10:30:00"},
                        {"addr", "上海市 浦东新区 世纪大道100号"},
                        {"mony", 199.5},
                        {"addMoney", nullptr},
                        {"projects", {{{"name", "全身精油按摩"}, {"time", "90"}, {"price", "199.5"}}}},
                        {"technicians", {{{"id", "7"}, {"name", "李师傅"}, {"phoneNum", "13900000007"}}}}});
    return nlohmann::json{{"message", "1"}, {"pagination", {{"total", rows}, {"rows", list}}}}.dump();
}

// The body is built once before the loop, so the time covers parsing and field lookups but not the
// making of the text.
void BM_DecodeOrderList(benchmark::State& state) {
    const std::string body = orderListAnswer(100);
    for (auto _ : state) {
        auto answer = nlohmann::json::parse(body);
        // Summing the lengths makes one result depend on all the fields read, so the compiler
        // cannot drop the lookups.
        size_t chars = 0;
        for (const auto& row : app::rec::rows(answer)) {
            const auto& project = app::rec::first(row, "projects");
            chars += app::rec::text(row, "name").size() + app::rec::text(project, "name").size() +
                     app::rec::text(project, "time").size() + app::rec::text(row, "time").size() +
                     app::rec::text(row, "mony").size();
        }
        benchmark::DoNotOptimize(chars);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_DecodeOrderList)->Unit(benchmark::kMicrosecond);

void BM_RequestRoundTrip(benchmark::State& state) {
    httplib::Server server;
    server.set_tcp_nodelay(true);
    const std::string body = R"({"message":"1","cityList":[{"id":"sh","name":"上海"}]})";
    server.Get("/massagist/city_findAll",
               [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "application/json"); });
    // The port is known before the server thread starts, so the address below can be put together
    // without waiting for that thread.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });

    display::EventLoop loop;
    platform::LoopDispatcher<display::EventLoop> dispatcher(loop);
    platform::CurlHttp http(dispatcher);
    app::Services s;
    s.loop = &loop;
    s.http = &http;
    app::Services::set(s);
    // With its closing slash, this base plus city_findAll gives the path registered with the
    // server above.
    app::Globe::DEBUG_WEBSITE = "http://127.0.0.1:" + std::to_string(port) + "/massagist/";

    auto manager = std::make_shared<app::UrlManager>();
    bool done = false;
    manager->addListener(app::UrlEvent::LOADED, [&](display::Event&) { done = true; });
    // An error ends the wait too; otherwise a failed request would leave the loop below spinning.
    manager->addListener(app::UrlEvent::IO_ERROR, [&](display::Event&) { done = true; });
    for (auto _ : state) {
        // Cleared before the load, so an event fired during the call is not lost.
        done = false;
        manager->urlLoad("city_findAll");
        while (!done) {
            loop.waitForWorker(1000);
            loop.runOnce();
        }
    }
    // The manager goes while the loop and http it worked with still exist. The services are then
    // cleared because they point at locals of this function, and stop() lets listen_after_bind
    // return so that the join can end.
    manager.reset();
    app::Services::set({});
    server.stop();
    t.join();
}
// Wall time is what counts here: this thread's CPU time would leave out the waiting and the
// server's share.
BENCHMARK(BM_RequestRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
