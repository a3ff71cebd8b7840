/*
 * Turns the server's JSON records into typed values field by field. Each parse starts from an
 * empty record and binds a Reader to it and to the JSON; the Reader returns values and appends the
 * keys it could not read to that record's `unread`. Nested records are read with a list of misses
 * of their own, which `adopt` then copies outward under the outer key. The coupon methods
 * afterwards build their display texts from the parsed fields alone.
 */
#include "app/records/Records.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace app::rec {

namespace {

/// Reads the fields of one record and notes the ones it could not read. `needed` fields are
/// unread when absent or null; the others only when they hold a form that does not fit.
class Reader {
public:
    // Both arguments are kept by reference, so they must outlive the Reader.
    Reader(const Json& record, Parsed& into) : record_(record), into_(into) {
        if (!record.is_object()) into_.unread.push_back("(record)");
    }

    /// A text, as the screens show it: numbers and true/false are written out.
    std::string text(std::string_view key, bool needed = true) {
        const Json& v = at(record_, key);
        if (v.is_null()) {
            if (needed) miss(key);
            return {};
        }
        // A list or record has no single text, so it is noted even where the field is not needed.
        if (v.is_structured()) {
            miss(key);
            return {};
        }
        return rec::text(record_, key);
    }

    /// A text that may be null: none then.
    std::optional<std::string> optText(std::string_view key) {
        // Null is checked first so that "" stays a present text. A list gives a present "" too,
        // but its key is noted.
        if (at(record_, key).is_null()) return std::nullopt;
        return text(key);
    }

    /// A number, or a text that is one ("4.5").
    std::optional<double> number(std::string_view key, bool needed = true) {
        const Json& v = at(record_, key);
        if (v.is_null()) {
            if (needed) miss(key);
            return std::nullopt;
        }
        if (v.is_number()) {
            const double d = v.get<double>();
            if (std::isfinite(d)) return d;
        } else if (v.is_string()) {
            const auto& s = v.get_ref<const std::string&>();
            double d = 0;
            const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
            // The whole text must be used up: "4.5" gives 4.5, while "4.5km" stops early and is a
            // miss. `from_chars` also accepts "inf" and "nan", which the finite check turns away.
            if (ec == std::errc() && p == s.data() + s.size() && !s.empty() && std::isfinite(d)) return d;
        }
        miss(key);
        return std::nullopt;
    }

    std::optional<Money> money(std::string_view key, bool needed = true) {
        const Json& v = at(record_, key);
        if (v.is_null()) {
            if (needed) miss(key);
            return std::nullopt;
        }
        // A form `Money::of` refuses is noted even when the field is not needed; only null may
        // pass silently.
        auto m = Money::of(v);
        if (!m) miss(key);
        return m;
    }

    /// A nested record: unread (and an empty record) when it is there but no record.
    const Json& record(std::string_view key, bool needed = true) {
        const Json& v = at(record_, key);
        if (v.is_object()) return v;
        if (needed || !v.is_null()) miss(key);
        return empty();
    }

    /// A list field: unread (and no rows) when it is there but no list. "" counts as none, as
    /// the server writes an empty `comments`.
    const Json& list(std::string_view key) {
        const Json& v = at(record_, key);
        const bool none = v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty());
        if (!v.is_array() && !none) miss(key);
        return rec::list(record_, key);
    }

    /// Unread fields of a nested record, named under `key`.
    void adopt(std::string_view key, const Parsed& nested) {
        // Call this after the nested reads, since it copies the names noted so far. Prefixes
        // stack: a copy without an id inside an order's coupon ends as
        // "coupons.customerCouponses.id".
        for (const auto& f : nested.unread) into_.unread.push_back(std::string(key) + "." + f);
    }

private:
    void miss(std::string_view key) { into_.unread.emplace_back(key); }
    // Static because `record` returns a reference, which must stay valid after the call.
    static const Json& empty() {
        static const Json e = Json::object();
        return e;
    }

    const Json& record_;
    Parsed& into_;
};

} // namespace

Customer Customer::parse(const Json& j) {
    Customer c;
    Reader r(j, c);
    c.id = r.text("id");
    c.phone = r.text("phoneNum");
    c.name = r.text("name", false);
    c.sex = r.text("sex", false);
    c.photo = r.text("photo", false);
    c.balance = r.money("balance", false);
    c.cityId = r.text("cityId", false);
    return c;
}

// The cast cuts and does not round: 4.9 gives 4, -1 gives 0 and 7.2 gives 5.
int Technician::hearts() const {
    // Clamped before the cast: a score past int's range would be undefined.
    return score ? static_cast<int>(std::clamp(*score, 0.0, 5.0)) : 0;
}

Technician Technician::parse(const Json& j) {
    Technician t;
    Reader r(j, t);
    t.id = r.text("id");
    t.name = r.text("name");
    t.phone = r.text("phoneNum", false);
    t.photo = r.text("photo", false);
    t.score = r.number("starLevel", false);
    // A count that cannot be read also becomes 0; only `unread` tells it from a real 0.
    t.orderCount = r.number("orderCount", false).value_or(0);
    t.distance = r.number("distance", false);
    t.introduce = r.text("introduce", false);
    t.serverRange = r.text("serverRange", false);
    t.workTime = r.text("workTime", false);
    t.sex = r.text("sex", false);
    return t;
}

ProjectOption ProjectOption::parse(const Json& j) {
    ProjectOption o;
    Reader r(j, o);
    o.id = r.text("id", false);
    o.minutes = r.text("time");
    o.price = r.money("price");
    // A price refused as an amount is still shown as sent, while "price" stays in `unread`.
    o.priceText = o.price ? o.price->text() : rec::text(j, "price");
    return o;
}

Project Project::parse(const Json& j) {
    Project p;
    Reader r(j, p);
    p.id = r.text("id");
    p.name = r.text("name");
    p.smallPicture = r.text("weipic", false);
    p.picture = r.text("picture", false);
    p.description = r.text("descriptionText", false);
    p.sequence = r.number("sequence", false);
    Parsed kindUnread;
    // An absent kind reads as an empty record and adds no misses, as neither field below is
    // needed. A kind of the wrong form is noted once, as "kind".
    Reader kind(r.record("kind", false), kindUnread);
    p.kindId = kind.text("id", false);
    p.kindSequence = kind.number("sequence", false);
    r.adopt("kind", kindUnread);
    return p;
}

Kind Kind::parse(const Json& j) {
    Kind k;
    Reader r(j, k);
    k.id = r.text("id");
    k.name = r.text("name");
    k.picture = r.text("picture", false);
    k.sequence = r.number("sequence", false);
    return k;
}

City City::parse(const Json& j) {
    City c;
    Reader r(j, c);
    c.id = r.text("id");
    c.name = r.text("name");
    return c;
}

Picture Picture::parse(const Json& j) {
    Picture p;
    Reader r(j, p);
    p.url = r.text("url");
    p.isStatic = r.text("isStatic", false);
    p.link = r.text("picurl", false);
    return p;
}

Address Address::parse(const Json& j) {
    Address a;
    Reader r(j, a);
    a.id = r.text("id");
    a.name = r.text("name");
    a.phone = r.text("phoneNum");
    a.addr = r.text("addr");
    return a;
}

std::string Coupon::kindText() const { return amountOff() ? "元优惠券" : "折优惠券"; }

// A rate is shown in tenths, so "0.85" becomes "8.5"; an amount stays as sent.
std::string Coupon::valueText() const { return amountOff() ? value : shiftDecimal(value, 1); }

std::string Coupon::label() const { return valueText() + kindText(); }

std::string Coupon::condition() const {
    if (!least) return "全场通用";
    if (amountOff()) return "满" + *least + "减" + valueText();
    return "满" + *least + "打" + valueText() + "折";
}

Coupon Coupon::parse(const Json& j) {
    Coupon c;
    Reader r(j, c);
    c.id = r.text("id", false);
    c.name = r.text("name", false);
    c.type = r.text("type");
    c.value = r.text("value");
    c.least = r.optText("lmt");
    c.endTime = r.text("endTime", false);
    for (const auto& row : r.list("customerCouponses")) {
        // Fresh for each row; a list shared by the loop would adopt earlier rows' misses again.
        Parsed copyUnread;
        Reader cr(row, copyUnread);
        // The copy is kept even when its fields could not be read, so `copies` has one entry per
        // row. Braces evaluate left to right, which keeps the misses in field order.
        c.copies.push_back({cr.text("id"), cr.optText("endTime"), cr.text("used", false)});
        r.adopt("customerCouponses", copyUnread);
    }
    return c;
}

Review Review::parse(const Json& j) {
    Review v;
    Reader r(j, v);
    v.id = r.text("id", false);
    v.text = r.text("comment");
    v.credit = r.number("credit");
    v.major = r.number("major");
    v.timeKeeping = r.number("timeKeeping");
    v.time = r.text("time", false);
    Parsed customerUnread;
    Reader customer(r.record("customer", false), customerUnread);
    v.customerPhone = customer.text("phoneNum", false);
    v.customerPhoto = customer.text("photo", false);
    r.adopt("customer", customerUnread);
    return v;
}

std::optional<Review> Review::ofCheck(const Json& answer) {
    // A non-empty list, record or text holds a review; "", [], null and absent mean none.
    const Json& comments = at(answer, "comments");
    if (comments.is_object()) return comments.empty() ? std::nullopt : std::optional(parse(comments));
    if (comments.is_array()) return comments.empty() ? std::nullopt : std::optional(parse(comments.front()));
    // The text says a review exists but holds no fields, so the result is an empty review whose
    // `unread` lists comment, credit, major and timeKeeping.
    if (comments.is_string() && !comments.get_ref<const std::string&>().empty()) return parse(Json::object());
    return std::nullopt;
}

Order Order::parse(const Json& j) {
    Order o;
    Reader r(j, o);
    o.id = r.text("id");
    o.orderNum = r.text("orderNum", false);
    o.stateCode = r.text("state");
    o.state = orderState(o.stateCode);
    // An absent state was already noted by `text`; the empty check keeps it from being listed
    // twice. Here only a code without a row is added, and `stateCode` still holds it.
    if (!o.state && !o.stateCode.empty()) o.unread.emplace_back("state");
    o.name = r.text("name", false);
    o.phone = r.text("phone", false);
    o.start = r.text("time", false);
    o.created = r.text("createTime", false);
    o.addr = r.text("addr", false);
    o.remark = r.optText("remark");
    o.amount = r.money("mony", false);
    o.additional = r.money("addMoney", false);
    // Both an absent coupon and an empty record leave `coupon` unset.
    if (const Json& c = r.record("coupons", false); !c.empty()) {
        o.coupon = Coupon::parse(c);
        r.adopt("coupons", *o.coupon);
    }
    if (const Json& projects = r.list("projects"); !projects.empty()) {
        const Json& first = projects.front();
        o.project = ProjectOption::parse(first);
        r.adopt("projects", *o.project);
        // These three are read past the Reader, so their absence is not noted in `unread`.
        o.projectName = rec::text(first, "name");
        o.projectPicture = rec::text(first, "picture");
        o.projectSmallPicture = rec::text(first, "weipic");
    }
    if (const Json& technicians = r.list("technicians"); !technicians.empty()) {
        o.technician = Technician::parse(technicians.front());
        r.adopt("technicians", *o.technician);
    }
    // A customer of the wrong form is noted, a missing id inside it is not.
    o.customerId = rec::text(r.record("customer", false), "id");
    o.payWay = r.text("payWay", false);
    o.onCall = r.text("onCall", false) == "1";
    return o;
}

} // namespace app::rec
