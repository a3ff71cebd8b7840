#pragma once
// The texts the app composes, as templates: fixed parts and typed holes. A message is relayed
// only when one template matches it whole.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvessa::sms {

enum class TextKind {
    registrationCode,
    resetCode,
    passwordChanged,
    bookingConfirmed,   // to the customer
    newOrder,           // to the technician or the operator
    orderCancelled,     // to the customer
    orderCancelledPeer, // to the technician or the operator
    rescheduled,        // to the customer
    rescheduledPeer,    // to the technician or the operator
};

// Who may receive a kind of text.
enum class Receivers {
    anyNumber,       // the number proves itself with the code
    passwordChanged, // a number whose password was just reset
    customer,        // the logged-in customer's own number
    orderPeer,       // a technician of one of the customer's orders, or the operator
};

struct Matched {
    TextKind kind;
    // The holes in order; for the code texts the first is the code.
    std::vector<std::string> holes;
};

std::optional<Matched> matchText(std::string_view msg);
// A code text of its kind with this code in the code's place.
std::string codeText(TextKind k, const std::string& code);
// The text with its code shown as "****" (for an outbox whose texts really leave).
std::string maskedCodeText(TextKind k);

const char* kindName(TextKind k);
Receivers receiversOf(TextKind k);
bool isCode(TextKind k);

} // namespace orvessa::sms
