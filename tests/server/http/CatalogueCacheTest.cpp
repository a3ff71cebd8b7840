// Catalogue answers kept for a while: the cache on a manual clock, and through the server.

#include "FlowServer.h"
#include "http/AnswerCache.h"

namespace orvessa::testing {
namespace {

using namespace std::chrono_literals;
using http::AnswerCache;

struct ManualClock {
    AnswerCache::Clock::time_point t{};
    AnswerCache::Now now() {
        return [this] { return t; };
    }
};

TEST(AnswerCache, KeepsAnAnswerForItsTimeOnly) {
    ManualClock clock;
    AnswerCache cache(1000ms, 64, clock.now());
    EXPECT_FALSE(cache.find("a"));
    cache.put("a", {"body a", "application/json", "1"});
    clock.t += 999ms;
    auto kept = cache.find("a");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->body, "body a");
    EXPECT_EQ(kept->contentType, "application/json");
    EXPECT_EQ(kept->outcome, "1");
    EXPECT_FALSE(cache.find("b"));
    clock.t += 1ms;
    EXPECT_FALSE(cache.find("a"));
    // Asked again, it is kept anew from then.
    cache.put("a", {"body a2", "application/json", "1"});
    clock.t += 500ms;
    EXPECT_EQ(cache.find("a")->body, "body a2");
}

TEST(AnswerCache, OffKeepsNothing) {
    AnswerCache cache(0ms);
    EXPECT_FALSE(cache.enabled());
    cache.put("a", {"body", "text/plain", "1"});
    EXPECT_FALSE(cache.find("a"));
    EXPECT_EQ(cache.size(), 0u);
}

TEST(AnswerCache, StaysWithinItsBoundUnderManyQueries) {
    ManualClock clock;
    AnswerCache cache(60s, 64, clock.now());
    for (int i = 0; i < 10000; ++i) cache.put("q" + std::to_string(i), {std::string(100, 'x'), "t", "1"});
    EXPECT_LE(cache.size(), 64u);
    // The newest is there; a full shard drops its expired answers before live ones.
    EXPECT_TRUE(cache.find("q9999"));
    clock.t += 61s;
    cache.put("fresh", {"f", "t", "1"});
    EXPECT_TRUE(cache.find("fresh"));
    EXPECT_FALSE(cache.find("q9999"));
}

// The catalogue changed straight in the database, as an operator would.
void renameKind(FlowServer& s, const std::string& name) {
    s.store().db.write([&](store::Connection& c) {
        c.prepare("UPDATE kind SET name = ? WHERE id = ?").with(name, s.fx().kind).run();
    });
}

std::string firstKindName(FlowServer& s, const Vars& vars) {
    auto a = s.get("kind_pageQuery", vars);
    EXPECT_EQ(a.body["message"], "1") << a.raw;
    return a.body["pagination"]["rows"][0]["name"];
}

TEST(CatalogueCache, AnswersFromTheKeptAnswerUntilItsTimeIsUp) {
    FlowServer s([](http::Settings& st) { st.catalogueKeep = 1h; });
    const Vars page = {{"page", "1"}, {"rows", "100"}, {"cityId", "sh"}};
    EXPECT_EQ(firstKindName(s, page), "全身按摩");
    renameKind(s, "改名");
    EXPECT_EQ(firstKindName(s, page), "全身按摩");
    // Other variables are another question, read afresh.
    EXPECT_EQ(firstKindName(s, {{"page", "1"}, {"rows", "1"}, {"cityId", "sh"}}), "改名");
    // A refusal is kept for its own variables only.
    EXPECT_EQ(s.get("kind_pageQuery", {{"cityId", "nowhere"}}).body["cause"], "暂未开通该城市");
    EXPECT_EQ(firstKindName(s, page), "全身按摩");
}

TEST(CatalogueCache, OffReadsTheDatabaseEveryTime) {
    FlowServer s([](http::Settings& st) { st.catalogueKeep = 0ms; });
    const Vars page = {{"page", "1"}, {"rows", "100"}, {"cityId", "sh"}};
    EXPECT_EQ(firstKindName(s, page), "全身按摩");
    renameKind(s, "改名");
    EXPECT_EQ(firstKindName(s, page), "改名");
}

TEST(CatalogueCache, VariablesThatWouldRunTogetherAreDifferentQuestions) {
    // Written out one after the other, both would read "cityId=sh" then "page=1".
    FlowServer s([](http::Settings& st) { st.catalogueKeep = 1h; });
    auto joined = s.get("kind_pageQuery", {{"cityId", "sh\npage=1"}});
    EXPECT_EQ(joined.body["message"], "0") << joined.raw;
    auto apart = s.get("kind_pageQuery", {{"cityId", "sh"}, {"page", "1"}});
    EXPECT_EQ(apart.body["message"], "1") << apart.raw;
}

} // namespace
} // namespace orvessa::testing
