// A server answer, decoded the way every screen reads one: the body becomes JSON (as the
// request channel does), then every record in it goes through the record helpers with the
// field names the screens read, through every typed record (which must never throw and must
// name what it could not read), the coupon texts, the money amounts and the order-state table.
// The coordinate service's answer (a Base64 text in `message`) is read as the locator does.

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "app/data/Globe.h"
#include "app/location/BaiduMapGetLocation.h"
#include "app/manager/Records.h"
#include "app/records/Records.h"
#include "support/Fuzz.h"

namespace rec = app::rec;
using Json = rec::Json;

namespace {

// Every field a screen reads by name, dotted paths included.
constexpr std::string_view kPaths[] = {
    "message",
    "cause",
    "type",
    "customer",
    "technician",
    "customer.id",
    "customer.phoneNum",
    "name",
    "id",
    "phoneNum",
    "cityList",
    "pictures",
    "url",
    "picurl",
    "isStatic",
    "state",
    "value",
    "lmt",
    "price",
    "kind.sequence",
    "pagination.rows",
    "result.formatted_address",
    "result.addressComponent.city",
    "projects",
    "technicians",
    "comments",
};

// A number shown as text must read back as the same number.
void checkNumberText(double v) {
    const std::string t = rec::numberText(v);
    FUZZ_CHECK(!t.empty());
    if (!std::isfinite(v)) return;
    double back = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), back);
    FUZZ_CHECK(r.ec == std::errc{} && r.ptr == t.data() + t.size());
    FUZZ_CHECK(back == v);
}

void checkMoneyText(std::string_view t) {
    const auto m = rec::Money::parse(t);
    if (!m) return;
    // An amount read from a text reads back from its own text.
    const auto again = rec::Money::parse(m->text());
    FUZZ_CHECK(again && again->fen == m->fen);
}

// A record that is no object cannot be read whole.
template <typename R>
R parsed(const Json& r) {
    R out = R::parse(r);
    if (!r.is_object()) FUZZ_CHECK(!out.complete());
    return out;
}

void readTyped(const Json& r) {
    (void)parsed<rec::Customer>(r).shownName();
    const int hearts = parsed<rec::Technician>(r).hearts();
    FUZZ_CHECK(hearts >= 0 && hearts <= 5);
    (void)parsed<rec::Project>(r);
    (void)parsed<rec::ProjectOption>(r);
    (void)parsed<rec::Kind>(r);
    (void)parsed<rec::Address>(r);
    const auto coupon = parsed<rec::Coupon>(r);
    (void)coupon.label();
    (void)coupon.condition();
    for (const auto& copy : coupon.copies) (void)coupon.endOf(copy);
    (void)parsed<rec::Review>(r);
    (void)rec::Review::ofCheck(r);
    const auto order = parsed<rec::Order>(r);
    // A state is known exactly when its code is in the table.
    FUZZ_CHECK((order.state != nullptr) == (rec::orderState(order.stateCode) != nullptr));
}

void readRecord(const Json& r) {
    for (auto path : kPaths) {
        const auto t = rec::text(r, path);
        FUZZ_CHECK(rec::list(r, path).is_array());
        (void)rec::first(r, path);
        (void)rec::orderStateText(t);
        checkMoneyText(t);
        for (int places = -3; places <= 3; ++places) (void)rec::shiftDecimal(t, places);
        (void)rec::Money::of(rec::at(r, path));
    }
    FUZZ_CHECK(rec::rows(r).is_array());
    (void)rec::ok(r);
    readTyped(r);
    if (r.is_object()) {
        for (const auto& [key, value] : r.items()) {
            (void)rec::text(r, key);
            if (const auto m = rec::Money::of(value)) {
                (void)m->text();
                // A whole number of yuan is that many yuan, whatever its size.
                if (value.is_number_unsigned())
                    FUZZ_CHECK(m->fen >= 0 && static_cast<std::uint64_t>(m->fen / 100) == value.get<std::uint64_t>());
                if (value.is_number_integer() && !value.is_number_unsigned())
                    FUZZ_CHECK(m->fen / 100 == value.get<std::int64_t>());
            }
            if (value.is_number_float()) checkNumberText(value.get<double>());
        }
    }
}

// Every record of the answer, however deep, up to a budget so a huge answer stays quick.
void walk(const Json& j, int& budget) {
    if (--budget < 0) return;
    readRecord(j);
    if (j.is_structured())
        for (const auto& child : j) walk(child, budget);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto body = fuzz::asText(data, size);
    const auto answer = Json::parse(body.begin(), body.end(), nullptr, false);
    if (answer.is_discarded()) return 0;
    int budget = 2000;
    walk(answer, budget);

    for (int tab = 0; tab <= 6; ++tab) (void)rec::orderTabStates(tab);

    if (answer.is_object() && answer.contains("message") && answer["message"].is_string()) {
        const auto coords = app::BaiduMapGetLocation::parseConverted(app::Globe::unCode(answer["message"]));
        // The coordinates go out again as texts in the next request.
        if (coords) {
            checkNumberText(coords->first);
            checkNumberText(coords->second);
        }
    }
    return 0;
}
