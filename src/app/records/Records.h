#pragma once

// The server's records as typed values, read once from an answer. A parse never throws: a field
// it could not read keeps its empty value (or an empty optional) and its name is listed in
// `unread`, so a page shows what it has and a test can say what was missing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/manager/Records.h"

namespace app::rec {

/// What every record shares: the fields a parse could not read (absent, null where a value is
/// needed, or of a form that does not fit: a list for a name, "abc" for an amount).
struct Parsed {
    std::vector<std::string> unread;
    bool complete() const { return unread.empty(); }
};

/// Every element of `rows` parsed as `R`; an answer that is no list gives none.
template <typename R>
std::vector<R> parseList(const Json& rows) {
    std::vector<R> out;
    if (!rows.is_array()) return out;
    out.reserve(rows.size());
    for (const auto& row : rows) out.push_back(R::parse(row));
    return out;
}

/// A customer (the login's `customer`, `USER_OBJ`).
struct Customer : Parsed {
    std::string id;
    std::string phone;            // phoneNum
    std::string name;             // "" when the server has none
    std::string sex;              // "1"/"男" or "2"/"女", as sent
    std::string photo;            // head picture path; "" = none
    std::optional<Money> balance; // null: none known (shown as 0)
    std::string cityId;

    /// The name, or the phone number when there is none.
    std::string shownName() const { return name.empty() ? phone : name; }
    static Customer parse(const Json& record);
};

/// A technician (lists, `technician_findById`, the first of an order's `technicians`).
struct Technician : Parsed {
    std::string id;
    std::string name;
    std::string phone;              // phoneNum
    std::string photo;              // "" = none
    std::optional<double> score;    // starLevel, 0 to 5; null: none
    double orderCount = 0;          // null: 0
    std::optional<double> distance; // metres from the position sent
    std::string introduce;          // "" when the server has none
    std::string serverRange;
    std::string workTime;
    std::string sex;

    /// The name, or the phone number when there is none.
    std::string shownName() const { return name.empty() ? phone : name; }
    /// Filled hearts: the score cut to 0..5, none without a score.
    int hearts() const;
    static Technician parse(const Json& record);
};

/// One duration of a project (rows of `project_pageQueryByPkId`, an order's `projects`).
struct ProjectOption : Parsed {
    std::string id;
    std::string minutes; // time, as sent ("60")
    std::optional<Money> price;
    /// The price as shown: the amount, or the field as sent when it is no amount.
    std::string priceText;
    static ProjectOption parse(const Json& record);
};

/// A treatment project (projectkk); its durations come in an answer of their own
/// (`options = parseList<ProjectOption>(rows(answer))`).
struct Project : Parsed {
    std::string id;
    std::string name;
    std::string smallPicture; // weipic: list rows and the detail's header
    std::string picture;      // the appointment page's picture
    std::string description;  // descriptionText, in the description markup
    std::optional<double> sequence;
    std::string kindId;
    std::optional<double> kindSequence;
    std::vector<ProjectOption> options;
    static Project parse(const Json& record);
};

/// A kind of project (rows of `kind_pageQuery`).
struct Kind : Parsed {
    std::string id;
    std::string name;
    std::string picture;
    std::optional<double> sequence;
    static Kind parse(const Json& record);
};

/// A city the service works in (the `cityList` of `city_findAll`).
struct City : Parsed {
    std::string id;
    std::string name;
    static City parse(const Json& record);
};

/// A picture of the opening screen or the home banner (the `pictures` of `picture_findByType`).
struct Picture : Parsed {
    std::string url;      // "" = no picture
    std::string isStatic; // "0": the first run's guide, "1": a later run's splash
    std::string link;     // picurl: opened when a banner is tapped; "" = none
    static Picture parse(const Json& record);
};

/// A service address (rows of `address_showAddresses`).
struct Address : Parsed {
    std::string id;
    std::string name;  // the contact's name
    std::string phone; // phoneNum
    std::string addr;  // "城市市 区县区 详细地址"
    static Address parse(const Json& record);
};

/// A coupon kind; `copy` names one of the customer's copies of it when the row is read from a
/// list of copies.
struct Coupon : Parsed {
    std::string id;
    std::string name;
    std::string type;                 // "0" = an amount off, anything else a rate
    std::string value;                // as sent: yuan, or a rate between 0 and 1
    std::optional<std::string> least; // lmt; none: applies to every order
    std::string endTime;              // of the kind
    struct Copy {
        std::string id;                     // sent as ccId
        std::optional<std::string> endTime; // none: the kind's
        std::string used;
    };
    std::vector<Copy> copies; // customerCouponses

    bool amountOff() const { return type == "0"; }
    /// "元优惠券" or "折优惠券".
    std::string kindText() const;
    /// The amount, or the rate times ten ("8", "8.5").
    std::string valueText() const;
    /// "20元优惠券", "8.5折优惠券".
    std::string label() const;
    /// "满100减20", "满200打8.5折", or "全场通用" without a least amount.
    std::string condition() const;
    /// The end of a copy: its own, else the kind's.
    std::string endOf(const Copy& copy) const { return copy.endTime.value_or(endTime); }
    static Coupon parse(const Json& record);
};

/// A review (the `comments` of a review check, a technician's reviews).
struct Review : Parsed {
    std::string id;
    std::string text; // comment
    std::optional<double> credit, major, timeKeeping;
    std::string time;
    std::string customerPhone; // customer.phoneNum (masked by the server)
    std::string customerPhoto; // customer.photo
    static Review parse(const Json& record);
    /// The review a check found in its `comments` (a list's first row or a record); none when
    /// `comments` is "", [], null or absent.
    static std::optional<Review> ofCheck(const Json& answer);
};

/// An order (orderform).
struct Order : Parsed {
    std::string id;
    std::string orderNum;
    std::string stateCode;                // as sent ("-3", "2", ...)
    const OrderStateRow* state = nullptr; // its row of the state table; none for an unknown code
    std::string name;                     // the customer's name on the order
    std::string phone;                    // the customer's contact phone on the order
    std::string start;                    // time, as sent ("2027-01-02T10:30:00")
    std::string created;                  // createTime
    std::string addr;
    std::optional<std::string> remark;
    std::optional<Money> amount;     // mony: what the order costs
    std::optional<Money> additional; // addMoney: what the technician added on finishing
    std::optional<Coupon> coupon;
    std::optional<ProjectOption> project; // the first of `projects`: name below, minutes, price
    std::string projectName;
    std::string projectPicture;
    std::string projectSmallPicture;
    std::optional<Technician> technician; // the first of `technicians`
    std::string customerId;               // customer.id
    std::string payWay;                   // "balance", "online" or "" while unpaid
    bool onCall = false;

    /// The state when it is one this app knows.
    std::optional<OrderState> stateKind() const {
        return state ? std::optional<OrderState>(state->state) : std::nullopt;
    }
    bool is(OrderState s) const { return state && state->state == s; }
    /// A technician is named on the order.
    bool assigned() const { return technician && !technician->id.empty(); }
    static Order parse(const Json& record);
};

} // namespace app::rec
