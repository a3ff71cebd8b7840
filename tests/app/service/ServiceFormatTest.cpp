// What the technician's pages make of their records: masking, scores, hours, phone numbers,
// and the orders of clients and projects.

#include "app/service/ServiceFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using app::ServiceFormat;

// Checks the pure formatting and ordering functions behind the technician's pages, with no app or
// server running. The text functions are fed tables of input and expected output that lean on edge
// cases such as empty, overlong or missing values. The ordering functions are checked for ties and
// missing keys, because the lists must come out the same way each time.
TEST(ServiceFormat, PhoneMasking) {
    // Eleven characters keep the first three and the last four, so a number that is already masked
    // comes out unchanged. The other lengths here, 0, 3, 7 and 12, show nothing but the stars.
    const std::pair<const char*, const char*> cases[] = {
        {"13812345678", "138****5678"},
        {"138****5678", "138****5678"},
        {"", "****"},
        {"1381234", "****"},
        {"138123456789", "****"},
        {"abc", "****"},
    };
    for (auto [phone, shown] : cases) EXPECT_EQ(ServiceFormat::maskedPhone(phone), shown) << phone;
}

TEST(ServiceFormat, ScoresAndHearts) {
    struct Case {
        std::optional<double> score;
        const char* text;
        int hearts;
    };
    // The hearts round the raw score, not the displayed text: 4.49 reads 4.5 but fills 4 hearts,
    // while 4.5 fills 5. Scores are held between 0 and 5, so 1e308 gives 5.0 and -1 gives 0.0. A
    // missing score or NaN counts as 0.
    const Case cases[] = {{4.2, "4.2", 4},          {4.0, "4.0", 4},
                          {4.5, "4.5", 5},          {4.49, "4.5", 4},
                          {0.0, "0.0", 0},          {5.0, "5.0", 5},
                          {std::nullopt, "0.0", 0}, {-1.0, "0.0", 0},
                          {1e308, "5.0", 5},        {std::numeric_limits<double>::quiet_NaN(), "0.0", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ServiceFormat::scoreText(c.score), c.text);
        EXPECT_EQ(ServiceFormat::filledHearts(c.score), c.hearts);
    }
}

TEST(ServiceFormat, WorkingHours) {
    // The range joins the first and last entries of the comma-separated list. A single entry
    // serves as both ends, and a trailing comma makes the last entry empty, hence 10:00- with
    // nothing after it.
    const std::pair<const char*, const char*> cases[] = {
        {"10:00,10:30,21:30", "10:00-21:30"}, {"09:00", "09:00-09:00"}, {"", ""}, {"10:00,", "10:00-"}};
    for (auto [times, shown] : cases) EXPECT_EQ(ServiceFormat::workHours(times), shown) << times;
}

TEST(ServiceFormat, DialableNumbers) {
    // A plus may only lead, and spaces or hyphens may only stand between digits. Three digits are
    // enough and two are not; 21 digits are too many.
    const std::pair<const char*, bool> cases[] = {
        {"13800000001", true},
        {"+86 138-0000-0001", true},
        {"021-5555 1234", true},
        {"110", true},
        {"", false},
        {"12", false},
        {"tel:110", false},
        {"138;rm -rf", false},
        {"138 ", false},
        {"--138", false},
        {"1+38", false},
        {"123456789012345678901", false},
    };
    for (auto [number, ok] : cases) EXPECT_EQ(ServiceFormat::dialable(number), ok) << number;
}

TEST(ServiceFormat, ClientsInBothOrdersTiesKeepTheAnswersOrder) {
    std::vector<ServiceFormat::Client> clients = {
        {"a", "1", 9, "2026-03-01"}, {"b", "2", 10, "2026-02-01"}, {"c", "3", 0, ""},
        {"d", "4", 9, "2026-03-01"}, {"e", "5", 1, "2026-12-31"},
    };
    // The results are indices into clients. By date, e comes first, a and d share a day and keep
    // their order, then b, and c without a date is last.
    EXPECT_EQ(ServiceFormat::byLastService(clients), (std::vector<std::size_t>{4, 0, 3, 1, 2}));
    // By visits the counts run 10, 9, 9, 1, 0, with a again ahead of d.
    EXPECT_EQ(ServiceFormat::byTimes(clients), (std::vector<std::size_t>{1, 0, 3, 4, 2}));
}

TEST(ServiceFormat, ClientsFromTheirRecords) {
    // The first record has no name, so its phone number stands in, and its date is cut at the T.
    // The second lacks both date and count, which become an empty text and 0.
    std::vector<app::rec::Customer> rows(2);
    rows[0].phone = "13800000001";
    rows[0].lastServed = "2026-12-31T19:00:00";
    rows[0].times = 4;
    rows[1].name = "李四";
    rows[1].phone = "13800000002";
    const auto clients = ServiceFormat::clients(rows);
    EXPECT_EQ(clients[0].name, "13800000001");
    EXPECT_EQ(clients[0].lastDate, "2026-12-31");
    EXPECT_EQ(clients[0].times, 4);
    EXPECT_EQ(clients[1].name, "李四");
    EXPECT_EQ(clients[1].lastDate, "");
    EXPECT_EQ(clients[1].times, 0);
}

TEST(ServiceFormat, ProjectsSortStableNumericMissingLast) {
    auto p = [](const char* id, std::optional<double> kindSeq, std::optional<double> seq, const char* kind = "1") {
        app::rec::Project r;
        r.id = id;
        r.kindId = kind;
        r.kindSequence = kindSeq;
        r.sequence = seq;
        return r;
    };
    // Within kind sequence 9, project 8 with 0.5 precedes 4 with 1, and 6 has no sequence.
    // Projects 10, 9 and 7 tie on both sequences: kind id 1 goes before 2, and then 9 before 10,
    // which a comparison as text would reverse. Project 5 has no kind sequence and ends the list.
    std::vector<app::rec::Project> projects = {
        p("10", 2, 1),           p("9", 2, 1),      p("3", 10, 1), p("4", 9, 1), p("5", std::nullopt, 1),
        p("6", 9, std::nullopt), p("7", 2, 1, "2"), p("8", 9, 0.5)};
    ServiceFormat::sortProjects(projects);
    std::vector<std::string> ids;
    for (const auto& r : projects) ids.push_back(r.id);
    // Kind 2 before 9 before 10 (as numbers), then within a kind the own sequence, a missing one
    // last; ties by kind id, then project id as numbers.
    EXPECT_EQ(ids, (std::vector<std::string>{"9", "10", "7", "8", "4", "6", "3", "5"}));
}

} // namespace
