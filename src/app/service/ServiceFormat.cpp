#include "app/service/ServiceFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "display/TextField.h"

namespace app {

// Counts bytes, not digits: "12345678901" becomes "123****8901", while the same number with a
// leading "+" has twelve and becomes "****".
std::string ServiceFormat::maskedPhone(std::string_view phone) {
    if (phone.size() != 11) return "****";
    return std::string(phone.substr(0, 3)) + "****" + std::string(phone.substr(7));
}

namespace {
// The finite check comes first because clamping would let NaN through; NaN and both infinities
// count as 0.
double clampScore(double s) { return std::isfinite(s) ? std::clamp(s, 0.0, 5.0) : 0.0; }
} // namespace

std::string ServiceFormat::scoreText(std::optional<double> score) {
    if (!score) return "0.0";
    // After clamping the longest result is "5.0", so the buffer cannot overflow.
    char out[16];
    std::snprintf(out, sizeof out, "%.1f", clampScore(*score));
    return out;
}

int ServiceFormat::filledHearts(std::optional<double> score) {
    // Halves round up here: 4.5 fills five hearts, 4.4 fills four. Clamping before rounding keeps
    // the result within 0 to 5.
    return score ? static_cast<int>(std::lround(clampScore(*score))) : 0;
}

std::string ServiceFormat::workHours(std::string_view workTime) {
    if (workTime.empty()) return "";
    // Without a comma both ends are the whole text, so the single time "10:00" gives
    // "10:00-10:00".
    const auto first = workTime.substr(0, workTime.find(','));
    const auto comma = workTime.rfind(',');
    const auto last = comma == std::string_view::npos ? workTime : workTime.substr(comma + 1);
    return std::string(first) + "-" + std::string(last);
}

// lastWasDigit starts out false and is cleared by "+" and by each separator, so a separator is
// accepted only straight after a digit. "12-34 56" passes; "-123", "12--34" and "123-" do not. Any
// other character ends the check at once, which keeps letters and link punctuation out of the
// number.
bool ServiceFormat::dialable(std::string_view number) {
    std::size_t digits = 0;
    bool lastWasDigit = false;
    for (std::size_t i = 0; i < number.size(); ++i) {
        const char c = number[i];
        if (c >= '0' && c <= '9') {
            ++digits;
            lastWasDigit = true;
        } else if (c == '+' && i == 0) {
            lastWasDigit = false;
        } else if ((c == '-' || c == ' ') && lastWasDigit) {
            lastWasDigit = false;
        } else {
            return false;
        }
    }
    return lastWasDigit && digits >= 3 && digits <= 20;
}

std::vector<ServiceFormat::Client> ServiceFormat::clients(const std::vector<rec::Customer>& rows) {
    std::vector<Client> out;
    out.reserve(rows.size());
    for (const auto& r : rows) {
        Client c;
        c.name = r.shownName();
        c.phone = r.phone;
        // Clamped before the cast, since converting a double beyond the integer's range is
        // undefined. Negative counts become 0, and a fraction is cut off: 3.9 gives 3.
        c.times = r.times ? static_cast<long long>(std::clamp(*r.times, 0.0, 1e15)) : 0;
        // "2027-01-02T10:30" gives "2027-01-02"; a text without "T" is kept whole.
        c.lastDate = r.lastServed.substr(0, r.lastServed.find('T'));
        out.push_back(std::move(c));
    }
    return out;
}

namespace {
// Starts as 0, 1, 2 and so on, the answer's own order, which the stable sorts then keep among
// equal clients.
std::vector<std::size_t> indices(std::size_t n) {
    std::vector<std::size_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = i;
    return v;
}
} // namespace

std::vector<std::size_t> ServiceFormat::byLastService(const std::vector<Client>& clients) {
    auto order = indices(clients.size());
    // Days of the form year-month-day compare as text; "" (never served) is below every day.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return clients[a].lastDate > clients[b].lastDate; });
    return order;
}

std::vector<std::size_t> ServiceFormat::byTimes(const std::vector<Client>& clients) {
    auto order = indices(clients.size());
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return clients[a].times > clients[b].times; });
    return order;
}

namespace {
/// A sequence as a sort key: present ones first, by value.
std::tuple<bool, double> seqKey(const std::optional<double>& s) { return {!s.has_value(), s.value_or(0)}; }
/// Ids compare as numbers where both are ("9" before "10"), else as text.
bool idLess(const std::string& a, const std::string& b) {
    const bool na = !a.empty() && std::all_of(a.begin(), a.end(), [](char c) { return c >= '0' && c <= '9'; });
    const bool nb = !b.empty() && std::all_of(b.begin(), b.end(), [](char c) { return c >= '0' && c <= '9'; });
    // For digit strings of different length the shorter is taken as the smaller, and equal lengths
    // compare correctly as text. Nothing is converted, so a long id cannot overflow.
    if (na && nb && a.size() != b.size()) return a.size() < b.size();
    return a < b;
}
} // namespace

void ServiceFormat::sortProjects(std::vector<rec::Project>& projects) {
    std::stable_sort(projects.begin(), projects.end(), [](const rec::Project& a, const rec::Project& b) {
        // The flag in the key is compared first: sequence 2 gives (false, 2) and a missing one
        // (true, 0), so the missing one comes last despite its 0.
        const auto ka = seqKey(a.kindSequence), kb = seqKey(b.kindSequence);
        if (ka != kb) return ka < kb;
        // Decided before the project's own sequence, so that two kinds with the same kind sequence
        // do not mix their projects.
        if (a.kindId != b.kindId) return idLess(a.kindId, b.kindId);
        const auto pa = seqKey(a.sequence), pb = seqKey(b.sequence);
        if (pa != pb) return pa < pb;
        return idLess(a.id, b.id);
    });
}

std::string ServiceFormat::couponText(const std::optional<rec::Coupon>& coupon) {
    return coupon ? coupon->label() : std::string();
}

std::string ServiceFormat::yuan(const std::optional<rec::Money>& amount) {
    return "￥ " + (amount ? amount->text() : std::string("0"));
}

void ServiceFormat::fillOrder(display::Sprite& content, const rec::Order& order, const std::string& amountField) {
    // `content` must hold every field named below, as the lookup result is used unchecked. A
    // missing technician or coupon blanks its field, whereas a missing start leaves dateTxt as it
    // was.
    auto set = [&](const char* field, const std::string& text) {
        content.child<display::TextField>(field)->setText(text);
    };
    set("nameTxt", order.name);
    // Without a project both keep their artwork text.
    if (order.project) {
        set("proTxt", order.projectName + "/" + order.project->minutes + "min");
        set("moneyTxt", "￥ " + order.project->priceText);
    }
    set("serTxt", order.technician ? order.technician->name : std::string());
    // One date form on both sides: "2027-01-02 10:30".
    if (!order.start.empty()) set("dateTxt", rec::startText(order.start));
    set(amountField.c_str(), yuan(order.amount));
    set("youhuiTxt", couponText(order.coupon));
    set("addressTxt", order.addr);
}

} // namespace app
