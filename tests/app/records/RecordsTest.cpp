/*
 * Checks how the server's JSON becomes typed records. Each table pairs a form of a record with the
 * fields that parse() must name in `unread` and a look at the values, and run() compares the two.
 * In these tables a null or absent optional field gives an empty value without being named, a null
 * or absent required field is named, and a value of the wrong form is named whether or not the
 * field is required. Numbers and numeric texts stand in for each other. A failed field never stops
 * the parse, so the rest of the record can still be checked.
 */
#include "app/records/Records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/data/Globe.h"
#include "app/kit/Session.h"

using namespace app;
using rec::Json;

namespace {

// Joins the names for the failure message in run(). It takes the common base, so it serves
// whichever record type is being tested.
std::string unreadText(const rec::Parsed& p) {
    std::string out;
    for (const auto& f : p.unread) out += f + " ";
    return out;
}

/// One form of a record and what a parse of it must give: `check` looks at the fields, `unread`
/// are the fields the parse must name (and no others).
template <typename R>
struct Case {
    const char* what;
    Json record;
    std::vector<std::string> unread;
    // May be null; then the case compares just the `unread` names and complete().
    std::function<void(const R&)> check;
};

// Expectations do not end the loop, so one failing case does not hide those after it, and the
// trace names the case. An ASSERT inside a `check` leaves that function alone, not the whole test.
template <typename R>
void run(const std::vector<Case<R>>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const R r = R::parse(c.record);
        // Works on sorted copies: the order in which a parse names its fields is free, but a field
        // named twice still fails.
        auto got = r.unread, want = c.unread;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << unreadText(r);
        // complete() must agree with the list: true exactly when nothing was named.
        EXPECT_EQ(r.complete(), want.empty());
        if (c.check) c.check(r);
    }
}

// Unwraps an amount into hundredths so that it compares with a plain integer. An absent amount
// stays nullopt and so cannot be mistaken for 0.
std::optional<long long> fen(const std::optional<rec::Money>& m) {
    return m ? std::optional<long long>(m->fen) : std::nullopt;
}

} // namespace

TEST(RecordTypes, Customer) {
    using C = rec::Customer;
    // The last two cases hold no object at all: "(record)" is named together with the required id
    // and phoneNum, while the optional name and balance are not listed.
    run<C>({
        {"as the server writes it",
         Json::parse(R"({"id":"7","phoneNum":"13800000001","name":"李雷","sex":"1","balance":88.5,
                         "photo":"images/head/7.jpg","cityId":"330100"})"),
         {},
         [](const C& c) {
             EXPECT_EQ(c.id, "7");
             EXPECT_EQ(c.phone, "13800000001");
             EXPECT_EQ(c.shownName(), "李雷");
             // 88.5 becomes 8850, a whole number of hundredths, so no rounding error is carried
             // along in the amount.
             EXPECT_EQ(fen(c.balance), 8850);
             EXPECT_EQ(c.photo, "images/head/7.jpg");
         }},
        {"nulls where the server may send them",
         Json::parse(R"({"id":"7","phoneNum":"13800000001","name":null,"sex":"2","balance":null,"photo":null})"),
         {},
         [](const C& c) {
             // Without a name, the phone number is shown in its place. A null balance stays unset
             // rather than becoming 0, and a null photo reads as the empty text.
             EXPECT_EQ(c.shownName(), "13800000001");
             EXPECT_FALSE(c.balance);
             EXPECT_EQ(c.photo, "");
         }},
        {"numbers for texts and texts for numbers",
         Json::parse(R"({"id":7,"phoneNum":13800000001,"balance":"12.05"})"),
         {},
         [](const C& c) {
             // A number is taken as the text of its digits. The phone number 13800000001 is too
             // large for 32 bits, so reading it through an int would spoil it.
             EXPECT_EQ(c.id, "7");
             EXPECT_EQ(c.phone, "13800000001");
             EXPECT_EQ(fen(c.balance), 1205);
         }},
        {"missing and null id",
         Json::parse(R"({"id":null})"),
         {"id", "phoneNum"},
         [](const C& c) { EXPECT_EQ(c.id, ""); }},
        {"wrong forms",
         Json::parse(R"({"id":["7"],"phoneNum":{"n":1},"balance":"abc","name":[]})"),
         {"id", "phoneNum", "balance", "name"},
         [](const C& c) {
             // A list holding "7" is not unwrapped into an id. The name is reported in this case
             // although null was accepted above: it may be absent, but not of another form.
             EXPECT_EQ(c.id, "");
             EXPECT_FALSE(c.balance);
         }},
        {"no record at all", Json("text"), {"(record)", "id", "phoneNum"}, nullptr},
        {"null", Json(nullptr), {"(record)", "id", "phoneNum"}, nullptr},
    });
}

TEST(RecordTypes, SessionReadsTheLoggedInCustomer) {
    // USER_OBJ is shared by the whole test program, so the old value is kept and put back. The
    // checks between are EXPECTs, which do not return early and skip the restore.
    const Json before = Globe::USER_OBJ;
    Globe::USER_OBJ = Json::parse(R"({"id":12,"phoneNum":"13800000001"})");
    EXPECT_EQ(Session::customerId(), "12");
    EXPECT_EQ(Session::phone(), "13800000001");
    // With no customer stored, the id is the empty text and nothing is thrown.
    Globe::USER_OBJ = nullptr;
    EXPECT_EQ(Session::customerId(), "");
    Globe::USER_OBJ = before;
}

TEST(RecordTypes, Technician) {
    using T = rec::Technician;
    // The score of 1e300 is a proper number, so it is not named as unread, but hearts() cuts it to
    // 5. The limit has to be applied before any conversion to int, as that value fits no integer
    // type and the conversion would be undefined.
    run<T>({
        {"a list row",
         Json::parse(R"({"id":"3","name":"王芳","photo":"images/t/3.jpg","starLevel":4,"orderCount":120,
                         "distance":1520.5})"),
         {},
         [](const T& t) {
             EXPECT_EQ(t.hearts(), 4);
             EXPECT_EQ(t.orderCount, 120);
             EXPECT_EQ(t.distance, 1520.5);
             EXPECT_EQ(t.introduce, "");
         }},
        {"nulls",
         Json::parse(R"({"id":"3","name":"王芳","starLevel":null,"orderCount":null,"introduce":null})"),
         {},
         [](const T& t) {
             // Null counts read as 0, but a null distance stays unset, so an unknown distance is
             // not taken for a distance of 0.
             EXPECT_EQ(t.hearts(), 0);
             EXPECT_EQ(t.orderCount, 0);
             EXPECT_FALSE(t.distance);
         }},
        {"numbers as texts",
         Json::parse(R"({"id":3,"name":"王芳","starLevel":"5","orderCount":"7","distance":"80"})"),
         {},
         [](const T& t) {
             EXPECT_EQ(t.id, "3");
             EXPECT_EQ(t.hearts(), 5);
             EXPECT_EQ(t.orderCount, 7);
             EXPECT_EQ(t.distance, 80);
         }},
        {"scores out of range are cut",
         Json::parse(R"({"id":"3","name":"x","starLevel":1e300})"),
         {},
         [](const T& t) { EXPECT_EQ(t.hearts(), 5); }},
        {"wrong forms",
         Json::parse(R"({"id":"3","name":"x","starLevel":"many","orderCount":[1],"distance":{}})"),
         {"starLevel", "orderCount", "distance"},
         [](const T& t) {
             // The values fall back to 0 just as they do for null; it is `unread` that tells a bad
             // field from an empty one.
             EXPECT_EQ(t.hearts(), 0);
             EXPECT_EQ(t.orderCount, 0);
         }},
        {"missing", Json::object(), {"id", "name"}, nullptr},
    });
}

TEST(RecordTypes, ProjectAndOptions) {
    using P = rec::Project;
    // The nested kind is flattened into fields of the project. A kind sent as bare text is named
    // once, as "kind", and its sequence stays unset. A kind record without an id, as in the second
    // case, is accepted.
    run<P>({
        {"a list row",
         Json::parse(R"({"id":"5","name":"中式推拿","weipic":"w.jpg","picture":"p.jpg","descriptionText":"@textA",
                         "sequence":2,"kind":{"id":"1","name":"推拿","sequence":4}})"),
         {},
         [](const P& p) {
             // The two pictures are easily swapped: "weipic" fills smallPicture and "picture"
             // fills picture.
             EXPECT_EQ(p.smallPicture, "w.jpg");
             EXPECT_EQ(p.picture, "p.jpg");
             EXPECT_EQ(p.kindId, "1");
             EXPECT_EQ(p.kindSequence, 4);
         }},
        {"texts for numbers",
         Json::parse(R"({"id":5,"name":"x","sequence":"2","kind":{"sequence":"4"}})"),
         {},
         [](const P& p) {
             EXPECT_EQ(p.id, "5");
             EXPECT_EQ(p.sequence, 2);
             EXPECT_EQ(p.kindSequence, 4);
         }},
        {"a kind that is no record",
         Json::parse(R"({"id":"5","name":"x","kind":"推拿","sequence":"first"})"),
         {"kind", "sequence"},
         [](const P& p) { EXPECT_FALSE(p.kindSequence); }},
        {"missing", Json::parse(R"({"name":null})"), {"id", "name"}, nullptr},
    });

    using O = rec::ProjectOption;
    // Here time and price are required, so null names both, while an option without an id still
    // counts as complete.
    run<O>({
        {"as the server writes it",
         Json::parse(R"({"id":"o1","time":"60","price":"198"})"),
         {},
         [](const O& o) {
             EXPECT_EQ(o.minutes, "60");
             // The price is kept twice: as an amount to reckon with, 19800 for "198", and as the
             // text that was sent.
             EXPECT_EQ(fen(o.price), 19800);
             EXPECT_EQ(o.priceText, "198");
         }},
        {"numbers for texts",
         Json::parse(R"({"id":1,"time":90,"price":288.5})"),
         {},
         [](const O& o) {
             EXPECT_EQ(o.minutes, "90");
             EXPECT_EQ(o.priceText, "288.5");
         }},
        {"a price that is no amount is shown as sent",
         Json::parse(R"({"time":"60","price":"面议"})"),
         {"price"},
         [](const O& o) {
             // Words in place of a price leave the amount unset and named as unread, but the text
             // survives for display. Code that calculates must therefore look at `price`, not at
             // priceText.
             EXPECT_FALSE(o.price);
             EXPECT_EQ(o.priceText, "面议");
         }},
        {"nulls",
         Json::parse(R"({"time":null,"price":null})"),
         {"time", "price"},
         [](const O& o) { EXPECT_EQ(o.priceText, ""); }},
    });
    // An element that is no record keeps its place as an incomplete option, so the list has 3
    // entries and its indexes still match the server's. Callers have to look at complete() for
    // each one.
    const auto options = rec::parseList<O>(Json::parse(R"([{"time":"60","price":1},{"time":"90","price":2},3])"));
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[1].minutes, "90");
    EXPECT_FALSE(options[2].complete());
    // An answer that is no array gives an empty list and does not throw, whether it is an object
    // or null.
    EXPECT_TRUE(rec::parseList<O>(Json::parse(R"({"rows":[]})")).empty());
    EXPECT_TRUE(rec::parseList<O>(nullptr).empty());
}

TEST(RecordTypes, KindAndAddress) {
    // The picture is optional and may be null; id and name are required.
    run<rec::Kind>({
        {"a row",
         Json::parse(R"({"id":"1","name":"推拿","picture":"k.jpg","sequence":1})"),
         {},
         [](const rec::Kind& k) { EXPECT_EQ(k.picture, "k.jpg"); }},
        {"missing", Json::parse(R"({"picture":null})"), {"id", "name"}, nullptr},
    });
    using A = rec::Address;
    // The parse judges the form of a field and not its sense: the phone number "1" passes in the
    // last case, while the object and the list beside it are named.
    run<A>({
        {"a row",
         Json::parse(R"({"id":"9","name":"韩梅梅","phoneNum":"13900000000","addr":"杭州市 西湖区 文三路1号"})"),
         {},
         [](const A& a) {
             EXPECT_EQ(a.id, "9");
             EXPECT_EQ(a.phone, "13900000000");
             EXPECT_EQ(a.addr, "杭州市 西湖区 文三路1号");
         }},
        {"numbers",
         Json::parse(R"({"id":9,"name":"韩梅梅","phoneNum":13900000000,"addr":"x"})"),
         {},
         [](const A& a) { EXPECT_EQ(a.phone, "13900000000"); }},
        {"nulls and wrong forms",
         Json::parse(R"({"id":null,"name":{},"phoneNum":"1","addr":[]})"),
         {"id", "name", "addr"},
         [](const A& a) { EXPECT_EQ(a.addr, ""); }},
    });
}

TEST(RecordTypes, Coupon) {
    using C = rec::Coupon;
    // Type 0 takes an amount off and type 1 is a rate; the type may come as a text or a number. A
    // copies field that is no list is named and gives no copies, whereas a copy without its id is
    // kept and named under its list, as "customerCouponses.id".
    run<C>({
        {"an amount off with copies",
         Json::parse(R"({"id":"2","name":"新人券","type":"0","value":20,"lmt":100,"endTime":"2027-02-01T00:00:00",
                         "customerCouponses":[{"id":"c1","endTime":null,"used":"0"},
                                              {"id":"c2","endTime":"2027-01-15T00:00:00","used":"0"}]})"),
         {},
         [](const C& c) {
             EXPECT_EQ(c.label(), "20元优惠券");
             // Built from lmt 100 and value 20. Without a limit, as in the next case, the
             // condition says that the coupon holds for every order.
             EXPECT_EQ(c.condition(), "满100减20");
             ASSERT_EQ(c.copies.size(), 2u);
             // The first copy has a null end and takes the coupon's own; the second has an earlier
             // end, which wins over the coupon's.
             EXPECT_EQ(c.endOf(c.copies[0]), "2027-02-01T00:00:00");
             EXPECT_EQ(c.endOf(c.copies[1]), "2027-01-15T00:00:00");
         }},
        {"a rate for every order",
         Json::parse(R"({"type":1,"value":0.85,"lmt":null})"),
         {},
         [](const C& c) {
             EXPECT_EQ(c.kindText(), "折优惠券");
             // A rate is shown in tenths of the price still to pay, as is usual in Chinese: 0.85
             // times 10 is 8.5, and the "0.8" below shows as 8 without a decimal.
             EXPECT_EQ(c.valueText(), "8.5");
             EXPECT_EQ(c.condition(), "全场通用");
         }},
        {"texts for numbers",
         Json::parse(R"({"type":"1","value":"0.8","lmt":"200"})"),
         {},
         [](const C& c) {
             EXPECT_EQ(c.label(), "8折优惠券");
             EXPECT_EQ(c.condition(), "满200打8折");
         }},
        {"copies that are no list",
         Json::parse(R"({"type":"0","value":5,"customerCouponses":{"id":"c1"}})"),
         {"customerCouponses"},
         [](const C& c) { EXPECT_TRUE(c.copies.empty()); }},
        {"a copy without its id",
         Json::parse(R"({"type":"0","value":5,"customerCouponses":[{"endTime":null}]})"),
         {"customerCouponses.id"},
         [](const C& c) { EXPECT_EQ(c.copies.size(), 1u); }},
        {"missing", Json::object(), {"type", "value"}, [](const C& c) { EXPECT_EQ(c.condition(), "全场通用"); }},
    });
}

TEST(RecordTypes, Review) {
    using R = rec::Review;
    // A null comment or score is named, since a review needs them, but a null customer is allowed.
    // A customer sent as text has the wrong form and is named. Scores may be fractions, so "4.5"
    // keeps its half.
    run<R>({
        {"a technician's review",
         Json::parse(R"({"id":"1","comment":"很好","credit":5,"major":4,"timeKeeping":5,"time":"2027-01-01T10:00:00",
                         "customer":{"phoneNum":"138****0001","photo":""}})"),
         {},
         [](const R& r) {
             EXPECT_EQ(r.text, "很好");
             EXPECT_EQ(r.major, 4);
             // Taken from the nested customer record and kept as sent, with its stars.
             EXPECT_EQ(r.customerPhone, "138****0001");
         }},
        {"scores as texts",
         Json::parse(R"({"comment":"ok","credit":"4.5","major":"3","timeKeeping":"5"})"),
         {},
         [](const R& r) { EXPECT_EQ(r.credit, 4.5); }},
        {"nulls",
         Json::parse(R"({"comment":null,"credit":null,"major":null,"timeKeeping":null,"customer":null})"),
         {"comment", "credit", "major", "timeKeeping"},
         nullptr},
        {"a customer that is no record",
         Json::parse(R"({"comment":"x","credit":1,"major":1,"timeKeeping":1,
                                                          "customer":"138"})"),
         {"customer"},
         nullptr},
    });
    // One answer to the question whether a review exists, with the review text expected from it;
    // nullopt means that there is none.
    struct Check {
        const char* answer;
        std::optional<std::string> text;
    };
    // `comments` may be a list or a single record, and both give the review. An empty text, an
    // empty list, null and a missing field all mean that there is none.
    const Check checks[] = {
        {R"({"comments":[{"comment":"好"}]})", "好"}, {R"({"comments":{"comment":"好"}})", "好"},
        {R"({"comments":""})", std::nullopt},         {R"({"comments":[]})", std::nullopt},
        {R"({"comments":null})", std::nullopt},       {R"({})", std::nullopt},
    };
    for (const auto& c : checks) {
        const auto review = R::ofCheck(Json::parse(c.answer));
        // The review is optional, so its text is read just when there is one; otherwise nullopt is
        // compared with nullopt.
        EXPECT_EQ(review ? std::optional<std::string>(review->text) : std::nullopt, c.text) << c.answer;
    }
}

TEST(RecordTypes, Order) {
    using O = rec::Order;
    using S = rec::OrderState;
    // The base of the patched cases. Its null fields matter too: a "replace" needs its path to
    // exist, so remark and addMoney must be present for a case to change them.
    const Json good =
        Json::parse(R"({"id":"41","orderNum":"20270101001","state":"-1","name":"李雷","phone":"13800000001",
        "time":"2027-01-02T10:30:00","createTime":"2027-01-01T09:00:00","addr":"杭州市 西湖区 文三路1号","remark":null,
        "mony":198,"addMoney":null,"onCall":"0","payWay":"balance",
        "coupons":{"type":"0","value":20,"lmt":100,"name":"新人券"},
        "projects":[{"id":"o1","name":"中式推拿","time":"60","price":"218","picture":"p.jpg","weipic":"w.jpg"}],
        "technicians":[{"id":"3","name":"王芳","phoneNum":"13800000002","photo":""}],"customer":{"id":"7"}})");
    // patch() returns a changed copy, so `good` stays the same for the cases that follow. A path
    // that does not exist makes it throw.
    auto with = [&](const char* patch) { return good.patch(Json::parse(patch)); };
    run<O>({
        {"as the server writes it",
         good,
         {},
         [](const O& o) {
             EXPECT_TRUE(o.is(S::notStarted));
             EXPECT_EQ(o.state->text, "未开始");
             // The amount is read from "mony", not worked out: the project's price of 218 less the
             // coupon's 20 happens to give the same 198.
             EXPECT_EQ(fen(o.amount), 19800);
             EXPECT_FALSE(o.additional);
             EXPECT_FALSE(o.remark);
             ASSERT_TRUE(o.coupon);
             EXPECT_EQ(o.coupon->label(), "20元优惠券");
             ASSERT_TRUE(o.project);
             EXPECT_EQ(o.projectName, "中式推拿");
             EXPECT_EQ(o.project->minutes, "60");
             EXPECT_EQ(o.project->priceText, "218");
             EXPECT_EQ(o.projectPicture, "p.jpg");
             EXPECT_TRUE(o.assigned());
             EXPECT_EQ(o.technician->phone, "13800000002");
             EXPECT_EQ(o.customerId, "7");
             EXPECT_EQ(o.payWay, "balance");
             EXPECT_FALSE(o.onCall);
         }},
        {"a state sent as a number, amounts as texts",
         with(R"([{"op":"replace","path":"/state","value":2},{"op":"replace","path":"/mony","value":"198.5"},
                  {"op":"replace","path":"/addMoney","value":"30"},{"op":"replace","path":"/remark","value":"按门铃"}])"),
         {},
         [](const O& o) {
             // The number 2 finds the same state as the text would, and that state brings along
             // the actions it allows.
             EXPECT_EQ(o.stateKind(), S::extraDue);
             EXPECT_TRUE(o.state->actions.payExtra);
             EXPECT_EQ(fen(o.amount), 19850);
             EXPECT_EQ(fen(o.additional), 3000);
             EXPECT_EQ(o.remark, "按门铃");
         }},
        {"an unknown state",
         with(R"([{"op":"replace","path":"/state","value":"9"}])"),
         {"state"},
         [](const O& o) {
             // The code is kept as sent although no state matches it, so the field is named while
             // its text can still be looked at. stateKind() is empty then, and callers must allow
             // for that.
             EXPECT_EQ(o.stateCode, "9");
             EXPECT_FALSE(o.stateKind());
         }},
        {"nulls and empty lists",
         with(R"([{"op":"replace","path":"/coupons","value":null},{"op":"replace","path":"/projects","value":[]},
                  {"op":"replace","path":"/technicians","value":[]},{"op":"replace","path":"/mony","value":null}])"),
         {},
         [](const O& o) {
             // Empty lists and nulls are ordinary here: an order without a coupon, project or
             // technician is still complete, and a null "mony" leaves the amount unset rather than
             // 0.
             EXPECT_FALSE(o.coupon);
             EXPECT_FALSE(o.project);
             EXPECT_EQ(o.projectName, "");
             EXPECT_FALSE(o.assigned());
             EXPECT_FALSE(o.amount);
         }},
        {"wrong forms",
         with(R"([{"op":"replace","path":"/coupons","value":"新人券"},{"op":"replace","path":"/projects","value":{}},
                  {"op":"replace","path":"/technicians","value":"王芳"},{"op":"replace","path":"/mony","value":"abc"},
                  {"op":"replace","path":"/state","value":[1]}])"),
         {"coupons", "projects", "technicians", "mony", "state"},
         [](const O& o) {
             EXPECT_FALSE(o.coupon);
             EXPECT_FALSE(o.project);
             EXPECT_FALSE(o.technician);
             // `state` is a null pointer when the code could not be read, so it has to be checked
             // before its text or actions are used.
             EXPECT_EQ(o.state, nullptr);
         }},
        {"nested fields that could not be read are named under their record",
         with(R"([{"op":"replace","path":"/technicians/0/id","value":null},
                  {"op":"replace","path":"/projects/0/price","value":{}}])"),
         {"technicians.id", "projects.price"},
         [](const O& o) {
             // The technician's record is there but has no id, and assigned() goes by the id, not
             // by the presence of the record.
             EXPECT_FALSE(o.assigned());
             // A bad price does not discard the project; the option stays, with an empty price
             // text.
             EXPECT_EQ(o.project->priceText, "");
         }},
        {"missing", Json::object(), {"id", "state"}, [](const O& o) { EXPECT_EQ(o.state, nullptr); }},
    });
}

TEST(RecordTypes, CityAndPicture) {
    // Both fields are required, so null names each of them. A numeric id is turned into its
    // digits.
    run<rec::City>({
        {"a row",
         Json::parse(R"({"id":"330100","name":"杭州"})"),
         {},
         [](const rec::City& c) { EXPECT_EQ(c.name, "杭州"); }},
        {"a number for the id",
         Json::parse(R"({"id":330100,"name":"杭州"})"),
         {},
         [](const rec::City& c) { EXPECT_EQ(c.id, "330100"); }},
        {"nulls", Json::parse(R"({"id":null,"name":null})"), {"id", "name"}, nullptr},
    });
    using P = rec::Picture;
    // Just the url is required. A missing isStatic is accepted, as the banner shows, but an object
    // in its place is named; its number 0 is read as the text "0".
    run<P>({
        {"a banner",
         Json::parse(R"({"url":"images/b1.jpg","picurl":"https://example.org/a"})"),
         {},
         [](const P& p) {
             EXPECT_EQ(p.url, "images/b1.jpg");
             // "picurl" is where the picture leads and "url" is the picture itself. A null
             // "picurl" gives an empty link, which callers can take as no link.
             EXPECT_EQ(p.link, "https://example.org/a");
         }},
        {"a guide picture, its kind a number",
         Json::parse(R"({"url":"g.jpg","isStatic":0})"),
         {},
         [](const P& p) { EXPECT_EQ(p.isStatic, "0"); }},
        {"no url",
         Json::parse(R"({"url":null,"isStatic":"1","picurl":null})"),
         {"url"},
         [](const P& p) { EXPECT_EQ(p.link, ""); }},
        {"wrong forms", Json::parse(R"({"url":["a.jpg"],"isStatic":{}})"), {"url", "isStatic"}, nullptr},
    });
}
