/*
 * Checks the scripted HTTP client that stands in for a server in other tests. A script is
 * registered per operation, requests are matched against the scripts, and answers are delivered
 * through the dispatcher once the loop runs. Every request is also recorded, so a test can look
 * afterwards at what was sent.
 */
#include "../support/ScriptedHttp.h"

#include "platform/QueuedDispatcher.h"

#include <gtest/gtest.h>

#include <deque>

using namespace platform;
using support::ScriptedHttp;

namespace {

// Keeps one result list per request, so an empty list means no answer and a second entry would
// expose a double delivery.
class ScriptedHttpTest : public ::testing::Test {
protected:
    // Sends a GET and collects its results (none, or one) after the loop has run.
    std::vector<HttpResult>& get(const std::string& op, Variables vars = {}) {
        // The callback and the caller both keep a reference to this list. A deque leaves its
        // elements in place when it grows at the end, whereas a vector could move them and leave
        // those references dangling.
        auto& results = answers.emplace_back();
        lastId = http.get(base + op, std::move(vars), [&results](HttpResult r) { results.push_back(std::move(r)); });
        return results;
    }

    const std::string base = "http://server/massagist/";
    QueuedDispatcher dispatcher;
    ScriptedHttp http{dispatcher};
    std::deque<std::vector<HttpResult>> answers;
    RequestId lastId = 0;
};

TEST_F(ScriptedHttpTest, AnswersByOperationNewestMatchingScriptFirst) {
    http.on("city_findAll").json({{"message", "1"}});
    http.on("customer_login").body("refused");
    // Added last, so it is tried first. The password "wrong" fails its condition and falls through
    // to the older script, which answers "refused".
    http.on("customer_login", [](const auto& r) { return r.var("password") == "right"; }).body("welcome");

    auto& cities = get("city_findAll");
    auto& wrong = get("customer_login", {{"phone", "138"}, {"password", "wrong"}});
    auto& right = get("customer_login", {{"phone", "138"}, {"password", "right"}});
    EXPECT_TRUE(cities.empty()); // nothing inside the call
    dispatcher.runUntilIdle();
    ASSERT_EQ(cities.size(), 1u);
    EXPECT_EQ(cities[0].text(), R"({"message":"1"})");
    EXPECT_EQ(wrong.at(0).text(), "refused");
    EXPECT_EQ(right.at(0).text(), "welcome");
}

TEST_F(ScriptedHttpTest, ScriptedFailuresArriveAsTheirKind) {
    http.failUnscripted = false; // unscripted requests are what this looks at
    http.on("a").fail();
    http.on("b").status(500, "oops");
    http.on("c").tooLarge();
    struct Case {
        const char* op;
        HttpOutcome outcome;
        long status;
    };
    // A request without a script looks like a failed connection, and a too large answer still
    // carries status 200.
    const Case cases[] = {
        {"a", HttpOutcome::transportError, 0},
        {"b", HttpOutcome::httpError, 500},
        {"c", HttpOutcome::tooLarge, 200},
        {"unscripted", HttpOutcome::transportError, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        auto& results = get(c.op);
        dispatcher.runUntilIdle();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].outcome, c.outcome);
        EXPECT_EQ(results[0].status, c.status);
    }
    EXPECT_EQ(http.unscripted(), std::vector<std::string>{"unscripted"});
}

TEST_F(ScriptedHttpTest, SilenceHoldAndTimes) {
    http.failUnscripted = false; // unscripted requests are what this looks at
    http.on("slow").silence();
    http.on("late").hold().body("late answer");
    // The script serves one request and is then used up, so the second "once" is treated as
    // unscripted.
    http.on("once").times(1).body("first");

    auto& slow = get("slow");
    RequestId slowId = lastId;
    auto& late = get("late");
    auto& once1 = get("once");
    auto& once2 = get("once");
    dispatcher.runUntilIdle(); // held and silent requests do not keep the loop busy
    EXPECT_TRUE(slow.empty());
    EXPECT_TRUE(late.empty());
    EXPECT_EQ(once1.at(0).text(), "first");
    EXPECT_EQ(once2.at(0).outcome, HttpOutcome::transportError); // the script fell away
    // Counts the silent and the held request; the two "once" requests have been answered.
    EXPECT_EQ(http.waiting(), 2);

    EXPECT_EQ(http.release("late"), 1);
    EXPECT_TRUE(late.empty()); // released into a later turn
    dispatcher.runUntilIdle();
    EXPECT_EQ(late.at(0).text(), "late answer");

    // Cancelling takes the silent request off the waiting count but leaves it in the record,
    // marked as cancelled. It is at the front because it was sent first.
    http.cancel(slowId);
    EXPECT_EQ(http.waiting(), 0);
    EXPECT_TRUE(http.requests().front().cancelled);
}

TEST_F(ScriptedHttpTest, CancelledAnswerOnItsWayIsDropped) {
    http.on("x").body("y");
    auto& results = get("x");
    // The answer is already scripted but the loop has not run, so the cancel must still hold it
    // back.
    http.cancel(lastId);
    dispatcher.runUntilIdle();
    EXPECT_TRUE(results.empty());
}

TEST_F(ScriptedHttpTest, RecordsWhatWentOverTheWire) {
    http.failUnscripted = false; // unscripted requests are what this looks at
    http.on("customer_uploadImg").body("{}");
    get("customer_findById", {{"id", "7"}});
    http.post(base + "customer_uploadImg?id=7", Bytes{0xFF, 0xD8}, [](HttpResult) {});
    dispatcher.runUntilIdle();

    ASSERT_EQ(http.requests().size(), 2u);
    const auto& find = http.requests()[0];
    EXPECT_EQ(find.operation, "customer_findById");
    EXPECT_EQ(find.method, HttpMethod::get);
    EXPECT_EQ(find.var("id"), "7");
    // A variable that was not sent differs from one sent with an empty value.
    EXPECT_EQ(find.var("missing"), std::nullopt);
    // The operation name is matched without the query, although the recorded address keeps it.
    auto upload = http.last("customer_uploadImg");
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->url, base + "customer_uploadImg?id=7");
    EXPECT_EQ(upload->method, HttpMethod::post);
    EXPECT_EQ(upload->body, (Bytes{0xFF, 0xD8}));
    EXPECT_EQ(http.requestsFor("customer_findById").size(), 1u);
}

} // namespace
