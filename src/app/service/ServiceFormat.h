#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/records/Records.h"
#include "display/Sprite.h"

namespace app {

/// What the technician's pages show of their records, in one place: phone masking, scores and
/// hearts, working hours, the clients' and projects' orders, and the order texts the current
/// order and the order detail share.
struct ServiceFormat {
    /// An eleven-character number keeps its first three and last four characters around
    /// "****"; any other (empty, short, long) shows "****" alone.
    static std::string maskedPhone(std::string_view phone);

    /// An average score (0 to 5) to one decimal, "4.2"; none shows "0.0".
    static std::string scoreText(std::optional<double> score);
    /// Hearts filled for an average: the score rounded, 0 to 5.
    static int filledHearts(std::optional<double> score);

    /// "first-last" of a comma-separated list of times ("10:00,...,21:30" gives "10:00-21:30").
    static std::string workHours(std::string_view workTime);

    /// A number a phone can dial or text: digits, optionally a leading "+", with "-" or blanks
    /// between them; 3 to 20 digits. Anything else is never handed to the system.
    static bool dialable(std::string_view number);

    /// A client of the technician, as the clients page lists him.
    struct Client {
        std::string name;  // name, or the phone number without one
        std::string phone; // phoneNum
        long long times = 0;
        std::string lastDate; // the day of the last service; "" when he was never served
    };
    static std::vector<Client> clients(const std::vector<rec::Customer>& rows);
    /// Indices of `clients`, the latest last service first (never served last); ties keep the
    /// answer's order.
    static std::vector<std::size_t> byLastService(const std::vector<Client>& clients);
    /// Indices of `clients`, the most services first; ties keep the answer's order.
    static std::vector<std::size_t> byTimes(const std::vector<Client>& clients);

    /// Projects by their kind's sequence and then their own, as numbers, ascending; a missing
    /// sequence comes after every present one; ties by kind and then project id.
    static void sortProjects(std::vector<rec::Project>& projects);

    /// The order texts the current order and the technician's order detail share; `content`
    /// holds the fields named as in the artwork (money1Txt is the amount on the current order,
    /// money2Txt on the detail).
    static void fillOrder(display::Sprite& content, const rec::Order& order, const std::string& amountField);
    /// "20元优惠券", "8折优惠券", or "" without a coupon.
    static std::string couponText(const std::optional<rec::Coupon>& coupon);
    /// "￥ 198"; "￥ 0" without an amount.
    static std::string yuan(const std::optional<rec::Money>& amount);
};

} // namespace app
