#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app::rec {

using Json = nlohmann::json;

/// A field read as the text every screen shows: absent or null gives "", a text stays as it is,
/// a whole number is written without a decimal point, any other number as the shortest decimal
/// text that reads back as the same value ("0.57", never "0.56999999999999995"), true/false as
/// "1"/"0". `path` may be dotted ("kind.sequence", "customer.phoneNum").
std::string text(const Json& record, std::string_view path);

/// The field at `path`, or null when any step is missing.
const Json& at(const Json& record, std::string_view path);

/// An array field; absent, null, "" (as `comments` of an order without review) or any other
/// non-array gives an empty list.
const Json& list(const Json& record, std::string_view path);

/// The rows of a paged answer (`pagination.rows`).
const Json& rows(const Json& answer);

/// The first element of an array field (`projects`, `technicians`), or an empty record.
const Json& first(const Json& record, std::string_view path);

/// True when the answer's `message` is "1" (a number 1 counts too).
bool ok(const Json& answer);

/// The shortest decimal text of a number ("5.7", "1.2", "100"), never an exponent for values of
/// the size this application shows.
std::string numberText(double value);

/// Moves the decimal point of a decimal text by `places` (positive: multiply by 10^places),
/// exactly, on the digits: "0.57" by 1 gives "5.7", "1200" by -3 gives "1.2". Trailing zeros
/// after the point and the point itself are dropped. Returns "" for text that is not a decimal.
std::string shiftDecimal(std::string_view decimal, int places);

/// An amount in yuan, exact to the fen. Parses "12", "12.5", "12.05" and JSON numbers.
struct Money {
    long long fen = 0;
    static std::optional<Money> parse(std::string_view text);
    static std::optional<Money> of(const Json& value);
    /// "12", "12.5", "12.05": no trailing zeros.
    std::string text() const;
};

// ---- order states ----

enum class OrderState { unpaid, notStarted, underWay, extraDue, finished, cancelled };

/// How a state's text is coloured: as the artwork draws it, in the app's green, or grey.
enum class StateTone { drawn, green, grey };

/// What the customer may do with an order in a state.
struct OrderActions {
    bool pay = false;          // pay the order
    bool cancelUnpaid = false; // cancel before paying
    bool cancelPaid = false;   // cancel after paying, before the start
    bool payExtra = false;     // pay the additional amount of an order under way
    bool review = false;       // review a finished order
};

/// One order state: its wire code, the list tab that shows it, its text, colour and actions.
/// The customer's and the technician's pages read states from this one table.
struct OrderStateRow {
    OrderState state;
    std::string_view code;
    int tab;               // 1..5 in the order lists
    std::string_view text; // as the customer's order detail shows it
    StateTone tone;
    OrderActions actions;
};

/// Every order state in the order the lists' tabs show them.
const std::vector<OrderStateRow>& orderStates();
/// The row of a wire code; nothing for a code this app does not know.
const OrderStateRow* orderState(std::string_view code);
/// The customer-facing text of a state code ("未付款" ... "已取消"); "" for an unknown code.
std::string_view orderStateText(std::string_view code);
/// The state codes a tab asks for, in order: tab 3 asks for "0" and then appends "2".
std::vector<std::string_view> orderTabStates(int tab);

// ---- starts ----

/// A start as every screen shows it, "2027-01-02 10:30", from the forms the app and the server
/// write ("2027-1-2 10:30", "2027-01-02T10:30:00"); a text of another form is shown as it is.
std::string startText(std::string_view start);

// ---- description markup ----

struct DescriptionBlock {
    enum class Kind { text, picture } kind;
    std::string value; // the text (line feeds removed) or the picture's file name
};

/// Cuts a description into its text and picture blocks.
std::vector<DescriptionBlock> parseDescription(std::string_view description);

/// Where a description picture lives, relative to the base address.
inline constexpr std::string_view kProjectDescriptionPictures = "images/description/";
inline constexpr std::string_view kLessonDescriptionPictures = "images/notice/description/";

} // namespace app::rec
