/*
 * Reads the server's loosely typed JSON records into text, amounts, order states and description
 * blocks. Field access runs through at(), which walks a dotted path; text(), list(), rows(),
 * first() and ok() build on it and turn what is absent into an empty value or a plain no. Amounts
 * are scaled to a whole count of fen on their decimal digits rather than in floating point. The
 * order state lookups share one constant table. Several functions return references into the
 * record passed in, which must outlive them.
 */
#include "app/manager/Records.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/data/Globe.h"

namespace app::rec {

namespace {

const Json& nullJson() {
    static const Json n = nullptr;
    return n;
}
const Json& emptyArray() {
    static const Json a = Json::array();
    return a;
}
const Json& emptyObject() {
    static const Json o = Json::object();
    return o;
}

// Accepts an optional sign, digits and at most one point, with at least one digit: "5." and ".5"
// pass, while "", "-" and "1e5" fail. A true result also means the text is not empty, which
// shiftDecimal() relies on when it calls front().
bool isDecimal(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            digits = true;
        else if (s[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

} // namespace

// A step into something that is not an object, an array included, ends in null, and an empty path
// gives the record itself.
const Json& at(const Json& record, std::string_view path) {
    const Json* cur = &record;
    while (!path.empty()) {
        const auto dot = path.find('.');
        const auto key = path.substr(0, dot);
        if (!cur->is_object()) return nullJson();
        auto it = cur->find(key);
        if (it == cur->end()) return nullJson();
        cur = &*it;
        path = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
    }
    return *cur;
}

std::string numberText(double value) {
    if (!std::isfinite(value)) return "0";
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
        return std::string(buf, r.ptr);
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    // Fixed format with no precision is the shortest text that reads back as the same value.
    // A value too large or too small for it (1e94 from a hostile answer) gets the shortest form
    // with an exponent rather than a cut-off buffer.
    if (r.ec != std::errc{}) r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string text(const Json& record, std::string_view path) {
    const Json& v = at(record, path);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number_unsigned()) return std::to_string(v.get<unsigned long long>());
    if (v.is_number_float()) return numberText(v.get<double>());
    if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
    return {};
}

const Json& list(const Json& record, std::string_view path) {
    const Json& v = at(record, path);
    return v.is_array() ? v : emptyArray();
}

const Json& rows(const Json& answer) { return list(answer, "pagination.rows"); }

const Json& first(const Json& record, std::string_view path) {
    const Json& l = list(record, path);
    return l.empty() ? emptyObject() : l.front();
}

bool ok(const Json& answer) { return text(answer, "message") == "1"; }

// "0.57" by 1 becomes the digits "057" with the point moved from 1 to 2, which splits into "05"
// and "7"; stripping the zeros at both outer ends gives "5.7".
std::string shiftDecimal(std::string_view decimal, int places) {
    if (!isDecimal(decimal)) return {};
    std::string sign;
    if (decimal.front() == '-' || decimal.front() == '+') {
        if (decimal.front() == '-') sign = "-";
        decimal.remove_prefix(1);
    }
    const auto point = decimal.find('.');
    std::string intPart(decimal.substr(0, point));
    std::string fracPart(point == std::string_view::npos ? std::string_view{} : decimal.substr(point + 1));
    std::string digits = intPart + fracPart;
    long long pointPos = static_cast<long long>(intPart.size()) + places;
    // Too few digits to the left: "5" by -3 puts the point at -2, so two zeros go in front, giving
    // the digits "005" with the point at 0 and the result "0.005".
    if (pointPos < 0) {
        digits.insert(0, static_cast<size_t>(-pointPos), '0');
        pointPos = 0;
    }
    if (pointPos > static_cast<long long>(digits.size()))
        digits.append(static_cast<size_t>(pointPos) - digits.size(), '0');
    std::string whole = digits.substr(0, static_cast<size_t>(pointPos));
    std::string frac = digits.substr(static_cast<size_t>(pointPos));
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    const auto nz = whole.find_first_not_of('0');
    whole = nz == std::string::npos ? "0" : whole.substr(nz);
    std::string out = whole;
    if (!frac.empty()) out += "." + frac;
    // A zero drops its sign here, so "-0.00" gives "0" and not "-0".
    if (out == "0") return out;
    return sign + out;
}

// Shifting by two places turns yuan into fen: "12.05" becomes "1205", while "12.345" becomes
// "1234.5" and is refused rather than rounded. The shift also removes a leading plus, which
// from_chars would not accept. A count too large for long long gives nothing.
std::optional<Money> Money::parse(std::string_view t) {
    if (!isDecimal(t)) return std::nullopt;
    const auto shifted = shiftDecimal(t, 2);
    if (shifted.find('.') != std::string::npos) return std::nullopt; // finer than a fen
    long long fen = 0;
    auto r = std::from_chars(shifted.data(), shifted.data() + shifted.size(), fen);
    if (r.ec != std::errc{} || r.ptr != shifted.data() + shifted.size()) return std::nullopt;
    return Money{fen};
}

std::optional<Money> Money::of(const Json& value) {
    if (value.is_string()) return parse(value.get<std::string>());
    // Whole yuan beyond what a count of fen can hold are no amount (a hostile answer's 1e17).
    constexpr long long kMaxYuan = std::numeric_limits<long long>::max() / 100;
    // nlohmann's is_number_integer() is true for unsigned values too, so this test must come
    // first; otherwise a value above the long long maximum would wrap when read as signed.
    if (value.is_number_unsigned()) {
        const auto yuan = value.get<unsigned long long>();
        if (yuan > static_cast<unsigned long long>(kMaxYuan)) return std::nullopt;
        return Money{static_cast<long long>(yuan) * 100};
    }
    if (value.is_number_integer()) {
        const auto yuan = value.get<long long>();
        if (yuan > kMaxYuan || yuan < -kMaxYuan) return std::nullopt;
        return Money{yuan * 100};
    }
    // Going through the shortest text keeps 0.57 at 57 fen, where multiplying the double by 100
    // and truncating gives 56. A value that numberText() writes with an exponent fails to parse
    // and is no amount.
    if (value.is_number()) return parse(numberText(value.get<double>()));
    return std::nullopt;
}

std::string Money::text() const {
    const bool neg = fen < 0;
    // Unsigned, so the most negative count has a magnitude too.
    const unsigned long long a =
        neg ? 0ULL - static_cast<unsigned long long>(fen) : static_cast<unsigned long long>(fen);
    std::string out = (neg ? "-" : "") + std::to_string(a / 100);
    const unsigned long long f = a % 100;
    // 1250 fen leaves a remainder of 50 and prints "12.5"; 1205 leaves 5, whose tens digit 0 must
    // be written, and prints "12.05".
    if (f != 0) {
        out += '.';
        out += static_cast<char>('0' + f / 10);
        if (f % 10 != 0) out += static_cast<char>('0' + f % 10);
    }
    return out;
}

const std::vector<OrderStateRow>& orderStates() {
    using S = OrderState;
    using T = StateTone;
    // Row order matters: orderTabStates() returns codes in this order, so "0" has to stay ahead of
    // "2" for tab 3. Actions not named in a row stay false. As the table is a constant static,
    // pointers from orderState() remain valid.
    static const std::vector<OrderStateRow> states = {
        {S::unpaid, "-3", 1, "未付款", T::drawn, {.pay = true, .cancelUnpaid = true}},
        {S::notStarted, "-1", 2, "未开始", T::green, {.cancelPaid = true}},
        {S::underWay, "0", 3, "进行中", T::green, {}},
        {S::extraDue, "2", 3, "进行中", T::green, {.payExtra = true}},
        {S::finished, "1", 4, "已完成", T::green, {.review = true}},
        {S::cancelled, "-2", 5, "已取消", T::grey, {}},
    };
    return states;
}

const OrderStateRow* orderState(std::string_view code) {
    for (const auto& s : orderStates())
        if (s.code == code) return &s;
    return nullptr;
}

std::string_view orderStateText(std::string_view code) {
    const auto* s = orderState(code);
    return s ? s->text : std::string_view();
}

std::string startText(std::string_view start) {
    // year, month, day, hour, minute; seconds are read past and dropped.
    int parts[5] = {};
    const char* p = start.data();
    const char* end = p + start.size();
    const char seps[] = {'-', '-', ' ', ':'};
    for (int i = 0; i < 5; ++i) {
        const auto [next, ec] = std::from_chars(p, end, parts[i]);
        if (ec != std::errc() || next == p) return std::string(start);
        p = next;
        if (i == 4) break;
        // A T is accepted only between day and hour, so "2027-01-02T10:30:00" passes the third
        // separator and comes out as "2027-01-02 10:30".
        const bool dateTime = i == 2 && p != end && *p == 'T';
        if (p == end || (*p != seps[i] && !dateTime)) return std::string(start);
        ++p;
    }
    if (p != end && *p != ':') return std::string(start);
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d", parts[0], parts[1], parts[2], parts[3], parts[4]);
    return out;
}

std::vector<std::string_view> orderTabStates(int tab) {
    std::vector<std::string_view> out;
    for (const auto& s : orderStates())
        if (s.tab == tab) out.push_back(s.code);
    return out;
}

// "@textHello##a.jpg" gives a text block made from "Hello" and a picture block "a.jpg". Without
// any "@text" the whole input becomes one text block, even if it is empty or contains "##".
std::vector<DescriptionBlock> parseDescription(std::string_view d) {
    constexpr std::string_view kText = "@text";
    std::vector<DescriptionBlock> out;
    if (d.find(kText) == std::string_view::npos) {
        out.push_back({DescriptionBlock::Kind::text, Globe::unCode1(std::string(d))});
        return out;
    }
    size_t start = 0;
    while (start <= d.size()) {
        const auto cut = d.find("##", start);
        const auto piece = d.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start);
        if (!piece.empty()) {
            if (piece.find(kText) != std::string_view::npos) {
                std::string t(piece);
                for (auto p = t.find(kText); p != std::string::npos; p = t.find(kText, p)) t.erase(p, kText.size());
                out.push_back({DescriptionBlock::Kind::text, Globe::unCode1(t)});
            } else {
                out.push_back({DescriptionBlock::Kind::picture, std::string(piece)});
            }
        }
        if (cut == std::string_view::npos) break;
        start = cut + 2;
    }
    return out;
}

} // namespace app::rec
