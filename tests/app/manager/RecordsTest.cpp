/*
 * Checks how server records become the values and texts the screens show: fields, lists, decimals,
 * money, order states, coupons, descriptions and start times, and how requests get their paging.
 * The tests are mostly tables of input and expected result, run through functions that need no
 * page or server. They share no state, so a row can be added without touching the others. Watch
 * how bad input is treated: many readers answer with an empty text, an empty list or no value,
 * while startText() hands back what it can't read.
 */
#include "app/manager/Records.h"

#include <gtest/gtest.h>

#include "app/manager/Api.h"
#include "app/records/Records.h"

using namespace app;
using rec::Json;

TEST(Records, TextReadsEveryFormAsTheScreensShowIt) {
    const Json r = Json::parse(R"({"s":"abc","n":null,"i":12,"neg":-3,"f":0.57,"big":1.2,"t":true,
        "kind":{"sequence":4},"e":""})");
    struct Case {
        const char* path;
        const char* want;
    };
    // A dot in the path steps into a nested object. Missing names, nulls and a step into something
    // that is no object, as in "s.deeper", all give an empty text, and true reads as "1".
    const Case cases[] = {
        {"s", "abc"},   {"n", ""},  {"missing", ""},        {"i", "12"},          {"neg", "-3"},    {"f", "0.57"},
        {"big", "1.2"}, {"t", "1"}, {"kind.sequence", "4"}, {"kind.missing", ""}, {"s.deeper", ""}, {"e", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(rec::text(r, c.path), c.want) << c.path;
    // A null or empty name gives way to the phone number.
    EXPECT_EQ(rec::Customer::parse({{"name", r["n"]}, {"phoneNum", "0"}}).shownName(), "0");
    EXPECT_EQ(rec::Customer::parse({{"name", r["e"]}, {"phoneNum", "0"}}).shownName(), "0");
    EXPECT_EQ(rec::Customer::parse({{"name", r["s"]}, {"phoneNum", "0"}}).shownName(), "abc");
}

TEST(Records, ListsAndFirstElements) {
    const Json r = Json::parse(R"({"comments":"","projects":[],"technicians":[{"name":"A"},{"name":"B"}],
        "pagination":{"rows":[1,2,3]}})");
    // "comments" holds an empty text where a list is expected, and that counts as an empty list.
    EXPECT_TRUE(rec::list(r, "comments").empty());
    EXPECT_TRUE(rec::list(r, "absent").empty());
    // rows() finds its list under "pagination", not at the top of the record.
    EXPECT_EQ(rec::rows(r).size(), 3u);
    EXPECT_EQ(rec::text(rec::first(r, "technicians"), "name"), "A");
    // An empty or absent list still gives an object, so text() can be called on the result without
    // a check.
    EXPECT_TRUE(rec::first(r, "projects").empty());
    EXPECT_TRUE(rec::first(r, "absent").is_object());
    // The flag may be a text or a number, but it must be there: a record without "message" is not
    // a success.
    EXPECT_TRUE(rec::ok(Json::parse(R"({"message":"1"})")));
    EXPECT_TRUE(rec::ok(Json::parse(R"({"message":1})")));
    EXPECT_FALSE(rec::ok(Json::parse(R"({"message":"0"})")));
    EXPECT_FALSE(rec::ok(Json::parse(R"({})")));
}

TEST(Records, DecimalTextsAreExact) {
    struct Case {
        const char* in;
        int places;
        const char* want;
    };
    // `places` moves the decimal point, to the right if positive: "0.57" by 1 gives "5.7", "35" by
    // -3 gives "0.035". Zeros with no value are dropped, so "12.30" by 0 gives "12.3", and
    // anything that is not a number gives an empty text.
    const Case cases[] = {
        {"0.57", 1, "5.7"},   {"0.8", 1, "8"},     {"0.85", 1, "8.5"}, {"1200", -3, "1.2"},
        {"1000", -3, "1"},    {"35", -3, "0.035"}, {"0", 1, "0"},      {"-0.5", 1, "-5"},
        {"12.30", 0, "12.3"}, {"x1", 1, ""},       {"", 1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(rec::shiftDecimal(c.in, c.places), c.want) << c.in;
    // Floating-point arithmetic can leave an error in the last digits, which must not reach the
    // text.
    EXPECT_EQ(rec::numberText(0.57 * 10 / 10), "0.57");
    EXPECT_EQ(rec::numberText(1.2), "1.2");
    EXPECT_EQ(rec::numberText(121.515894), "121.515894");
    EXPECT_EQ(rec::numberText(31.298978), "31.298978");
}

TEST(Records, MoneyIsKeptToTheFen) {
    struct Case {
        Json in;
        std::optional<long long> fen;
        const char* text;
    };
    // Amounts are held in hundredths: "12.05" is 1205 and "12.5" is 1250, shown again without the
    // extra zero. More than two decimals are refused, not rounded. That hits "1.234" and also 0.1
    // + 0.2, which as a double is 0.30000000000000004.
    const Case cases[] = {
        {"12", 1200, "12"},      {"12.5", 1250, "12.5"}, {"12.05", 1205, "12.05"},    {0.1 + 0.2, std::nullopt, ""},
        {199.9, 19990, "199.9"}, {88, 8800, "88"},       {"1.234", std::nullopt, ""}, {nullptr, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        auto m = rec::Money::of(c.in);
        // Has to be an ASSERT: if only one side had a value, the lines below would read an empty
        // optional.
        ASSERT_EQ(m.has_value(), c.fen.has_value()) << c.in.dump();
        if (m) {
            EXPECT_EQ(m->fen, *c.fen);
            EXPECT_EQ(m->text(), c.text);
        }
    }
}

TEST(Records, OrderStates) {
    EXPECT_EQ(rec::orderStateText("-3"), "未付款");
    EXPECT_EQ(rec::orderStateText("-1"), "未开始");
    EXPECT_EQ(rec::orderStateText("0"), "进行中");
    // "0" and "2" show the same text and share a tab, though they are separate states with
    // different actions.
    EXPECT_EQ(rec::orderStateText("2"), "进行中");
    EXPECT_EQ(rec::orderStateText("1"), "已完成");
    EXPECT_EQ(rec::orderStateText("-2"), "已取消");
    EXPECT_EQ(rec::orderStateText("7"), "");
    const std::vector<std::vector<std::string_view>> tabs = {{"-3"}, {"-1"}, {"0", "2"}, {"1"}, {"-2"}};
    // Tabs count from 1 and the vector from 0, hence t - 1.
    for (int t = 1; t <= 5; ++t) EXPECT_EQ(rec::orderTabStates(t), tabs[t - 1]) << t;
}

TEST(Records, EachStateCodeHasItsStateToneAndActions) {
    using S = rec::OrderState;
    using T = rec::StateTone;
    struct Case {
        const char* code;
        S state;
        T tone;
        const char* actions; // p pay, u cancel unpaid, c cancel paid, x pay extra, r review
    };
    // "0" and "2" also share a tone; what sets them apart is that only "2" offers the extra
    // payment. Cancelling differs between unpaid "-3" and paid "-1".
    const Case cases[] = {{"-3", S::unpaid, T::drawn, "pu"}, {"-1", S::notStarted, T::green, "c"},
                          {"0", S::underWay, T::green, ""},  {"2", S::extraDue, T::green, "x"},
                          {"1", S::finished, T::green, "r"}, {"-2", S::cancelled, T::grey, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto* row = rec::orderState(c.code);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->state, c.state);
        EXPECT_EQ(row->tone, c.tone);
        const auto& a = row->actions;
        std::string actions;
        // Letters are added in the order p, u, c, x, r, so the expected texts must keep that
        // order: "pu", not "up".
        for (auto [on, letter] : {std::pair{a.pay, 'p'}, std::pair{a.cancelUnpaid, 'u'}, std::pair{a.cancelPaid, 'c'},
                                  std::pair{a.payExtra, 'x'}, std::pair{a.review, 'r'}})
            if (on) actions += letter;
        EXPECT_EQ(actions, c.actions);
    }
    // Codes must match exactly, so "-3" with a space after it is unknown and gives null.
    for (const char* unknown : {"7", "", "-3 "}) EXPECT_FALSE(rec::orderState(unknown)) << unknown;
}

TEST(Records, CouponTexts) {
    struct Case {
        const char* json;
        const char* name;
        const char* cond;
    };
    // Type 0 takes an amount off and type 1 is a rate shown in tenths, so 0.85 becomes 8.5折. Type
    // and value may each come as number or text. With `lmt` null or absent the coupon holds
    // without a minimum.
    const Case cases[] = {
        {R"({"type":"0","value":20,"lmt":100})", "20元优惠券", "满100减20"},
        {R"({"type":"0","value":"20","lmt":null})", "20元优惠券", "全场通用"},
        {R"({"type":1,"value":0.8,"lmt":null})", "8折优惠券", "全场通用"},
        {R"({"type":"1","value":0.85,"lmt":200})", "8.5折优惠券", "满200打8.5折"},
        {R"({"type":"1","value":0.57})", "5.7折优惠券", "全场通用"},
    };
    for (const auto& c : cases) {
        const auto coupon = rec::Coupon::parse(Json::parse(c.json));
        EXPECT_EQ(coupon.label(), c.name) << c.json;
        EXPECT_EQ(coupon.condition(), c.cond) << c.json;
    }
}

TEST(Records, DescriptionMarkup) {
    using K = rec::DescriptionBlock::Kind;
    struct Case {
        const char* in;
        std::vector<std::pair<K, std::string>> want;
    };
    // "##" separates the pieces; one with "@text" is text, the others are picture names, and empty
    // pieces are dropped. Without any "@text" the whole input is one text, "##" included. Line
    // feeds are removed but carriage returns stay, so "line1\r\nline2" becomes "line1\rline2".
    // Empty input still gives one empty text block.
    const Case cases[] = {
        {"@textAbc##p1.jpg##@textDef", {{K::text, "Abc"}, {K::picture, "p1.jpg"}, {K::text, "Def"}}},
        {"Abc##Def", {{K::text, "Abc##Def"}}},
        {"##@textX##", {{K::text, "X"}}},
        {"@textline1\r\nline2####a.png", {{K::text, "line1\rline2"}, {K::picture, "a.png"}}},
        {"plain\ntext", {{K::text, "plaintext"}}},
        {"@text@textA@text", {{K::text, "A"}}},
        {"", {{K::text, ""}}},
    };
    for (const auto& c : cases) {
        const auto blocks = rec::parseDescription(c.in);
        // An ASSERT, because the loop indexes `want` by the number of blocks found.
        ASSERT_EQ(blocks.size(), c.want.size()) << c.in;
        for (size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].kind, c.want[i].first) << c.in << " #" << i;
            EXPECT_EQ(blocks[i].value, c.want[i].second) << c.in << " #" << i;
        }
    }
}

TEST(Api, PagingAsEachOperationTakesIt) {
    EXPECT_TRUE(api::paging(api::city_findAll).empty());
    EXPECT_EQ(api::paging(api::projectkk_pageQueryByKindId), (UrlVars{{"rows", "100"}}));
    EXPECT_EQ(api::paging(api::orderform_findCurrentOrderform), (UrlVars{{"rows", "20"}}));
    EXPECT_EQ(api::paging(api::project_pageQueryByPkId), (UrlVars{{"page", "1"}, {"rows", "20"}}));
    // paged() puts the operation's own paging first and the caller's variables after it.
    EXPECT_EQ(api::paged(api::technician_findTechnicianByProjectkk, {{"cityId", "sh"}}),
              (UrlVars{{"page", "1"}, {"rows", "50"}, {"cityId", "sh"}}));
    // Here the variables are part of the operation's name, as a query string.
    EXPECT_EQ(api::customer_uploadImg("7"), "customer_uploadImg?id=7");
    EXPECT_EQ(api::orderform_alipayRecharge("7", "100"), "orderform_alipay?cId=7&money=100");
}

TEST(Records, StartsShowInOneForm) {
    struct Case {
        const char *given, *shown;
    };
    // A start is rewritten only if all of it can be read. The trailing "x" leaves that text wholly
    // as given, with even its month and day unpadded.
    for (const auto& c : {
             Case{"2027-1-2 10:30", "2027-01-02 10:30"},               // as the time wheel writes it
             Case{"2027-01-02T10:30:00", "2027-01-02 10:30"},          // as the server sends it
             Case{"2027-1-2 1:05:00", "2027-01-02 01:05"},             // seconds dropped, hour padded
             Case{"2027-12-31 23:00", "2027-12-31 23:00"},             // already in form
             Case{"2027-01-02", "2027-01-02"},                         // no time: shown as it is
             Case{"明天", "明天"},                                     // not a start at all
             Case{"", ""}, Case{"2027-1-2 10:30x", "2027-1-2 10:30x"}, // trailing text: not read as a start
         }) {
        EXPECT_EQ(rec::startText(c.given), c.shown) << c.given;
    }
}
