/*
 * Recognises a message by matching it whole against a fixed table of templates, and composes code
 * texts from the same table. matchText tries the templates in turn; matchFrom walks one template's
 * pieces, fits judges the value for a hole, and maxBytes bounds the search. The values come back
 * in the order of the holes, and the gate reads them by index, so reordering a template's holes
 * means changing the gate's checks too.
 */
#include "sms/SmsTemplates.h"

#include "util/DateTime.h"
#include "wire/SmsTemplates.h"

namespace orvessa::sms {

namespace {

enum class Hole { none, code, phone, text, time };

struct Piece {
    Hole hole = Hole::none;
    std::string_view literal; // for Hole::none
    std::size_t maxChars = 0; // for Hole::text
};

Piece lit(std::string_view s) { return {Hole::none, s, 0}; }
Piece text(std::size_t maxChars) { return {Hole::text, {}, maxChars}; }
const Piece code{Hole::code, {}, 0};
const Piece phone{Hole::phone, {}, 0};
const Piece when{Hole::time, {}, 0};

struct Template {
    TextKind kind;
    std::vector<Piece> pieces;
};

// Limits in characters, not bytes: 40 Chinese characters of three UTF-8 bytes each are 120 bytes
// and still fit a name.
constexpr std::size_t kName = 40, kHotline = 40, kAddr = 200;

// The pieces are the app's own (wire/SmsTemplates.h); only the holes' limits are the server's.
const std::vector<Template>& templates() {
    using namespace wire::sms;
    // Built on the first call and then shared read-only. The two newOrder entries yield three or
    // four holes, and the gate tells them apart by that count.
    static const std::vector<Template> all = {
        {TextKind::registrationCode, {lit(kRegistrationCodeHead), code, lit(kCodeTail)}},
        {TextKind::resetCode, {lit(kResetCodeHead), code, lit(kCodeTail)}},
        {TextKind::passwordChanged, {lit(kPasswordChanged)}},
        {TextKind::bookingConfirmed,
         {lit(kBookedHead), text(kName), lit(kBookedPhone), phone, lit(kBookedHotline), text(kHotline),
          lit(kBookedTail)}},
        // The appointment page leaves the start out of the technician's text; the order detail has it.
        {TextKind::newOrder,
         {lit(kNewOrderHead), text(kName), lit(kPeerPhone), phone, lit(kPeerAddress), text(kAddr), lit(kNewOrderTail)}},
        {TextKind::newOrder,
         {lit(kNewOrderHead), text(kName), lit(kPeerPhone), phone, lit(kPeerTime), when, lit(kPeerAddress), text(kAddr),
          lit(kNewOrderTail)}},
        {TextKind::orderCancelled, {lit(kOrderCancelled)}},
        {TextKind::rescheduled,
         {lit(kRescheduledHead), when, lit(kRescheduledTechnician), text(kName), lit(kBookedPhone), phone,
          lit(kRescheduledHotline), text(kHotline), lit(kBookedTail)}},
        {TextKind::rescheduledPeer,
         {lit(kRescheduledPeerHead), text(kName), lit(kPeerPhone), phone, lit(kPeerOldTime), when, lit(kPeerNewTime),
          when, lit(kPeerAddress), text(kAddr), lit(kNewOrderTail)}},
        {TextKind::orderCancelledPeer,
         {lit(kCancelledPeerHead), text(kName), lit(kPeerPhone), phone, lit(kPeerTime), when, lit(kPeerAddress),
          text(kAddr), lit(kCancelledPeerTail)}},
    };
    return all;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether [from, to) of msg can fill the hole.
bool fits(const Piece& p, std::string_view v) {
    switch (p.hole) {
        case Hole::code:
            return v.size() == 4 && isDigit(v[0]) && isDigit(v[1]) && isDigit(v[2]) && isDigit(v[3]);
        case Hole::phone:
            if (v.size() < 3 || v.size() > 20) return false;
            for (char c : v)
                if (!isDigit(c) && c != '-' && c != '+') return false;
            return true;
        case Hole::time:
            if (v.size() < 8 || v.size() > 19) return false;
            // Narrows the characters first, so the parser alone does not decide what may stand in
            // a time hole.
            for (char c : v)
                if (!isDigit(c) && c != '-' && c != ':' && c != ' ' && c != 'T') return false;
            return util::parseDateTime(v).has_value();
        case Hole::text: {
            std::size_t chars = 0;
            // The byte must be unsigned, or UTF-8 bytes from 0x80 up could be negative and pass
            // for control characters. Continuation bytes (binary 10xxxxxx) are not counted, so a
            // three-byte character adds one. Line breaks are refused; an empty value fits.
            for (unsigned char c : v) {
                if (c < 0x20 || c == 0x7F) return false;
                if ((c & 0xC0) != 0x80) ++chars;
            }
            return chars <= p.maxChars;
        }
        case Hole::none:
            break;
    }
    return false;
}

// Longest a hole can be in bytes, to bound the search.
std::size_t maxBytes(const Piece& p) {
    // These bounds must not fall below what fits accepts, or valid values would never be tried. A
    // UTF-8 character takes at most four bytes, so a name may need 160.
    switch (p.hole) {
        case Hole::code:
            return 4;
        case Hole::phone:
            return 20;
        case Hole::time:
            return 19;
        case Hole::text:
            return p.maxChars * 4;
        case Hole::none:
            break;
    }
    return 0;
}

// Matches pieces[i..] against msg[pos..] to the end, filling holes. Holes try every length, so
// a text hole may contain the separator that follows it (a name with a comma).
bool matchFrom(const std::vector<Piece>& pieces, std::size_t i, std::string_view msg, std::size_t pos,
               std::vector<std::string>& holes) {
    if (i == pieces.size()) return pos == msg.size();
    const Piece& p = pieces[i];
    if (p.hole == Hole::none) {
        // compare stops at the end of msg, so a message that is too short is simply unequal. pos
        // never passes msg.size(), which keeps compare and substr from throwing.
        if (msg.compare(pos, p.literal.size(), p.literal) != 0) return false;
        return matchFrom(pieces, i + 1, msg, pos + p.literal.size(), holes);
    }
    std::size_t longest = std::min(maxBytes(p), msg.size() - pos);
    // Shortest first: with a comma as the next literal, "A,B" is tried as "A", and only if the
    // rest then fails as the full three bytes.
    for (std::size_t len = 0; len <= longest; ++len) {
        // A hole is always followed by a literal (or the end); only try lengths where it starts.
        if (i + 1 < pieces.size()) {
            const auto& next = pieces[i + 1].literal;
            if (msg.compare(pos + len, next.size(), next) != 0) continue;
        } else if (pos + len != msg.size()) {
            continue;
        }
        std::string_view v = msg.substr(pos, len);
        if (!fits(p, v)) continue;
        holes.emplace_back(v);
        if (matchFrom(pieces, i + 1, msg, pos + len, holes)) return true;
        // Undoes this try. Deeper calls have removed their own values before returning false, so
        // holes is back to its length on entry.
        holes.pop_back();
    }
    return false;
}

} // namespace

std::optional<Matched> matchText(std::string_view msg) {
    for (const auto& t : templates()) {
        std::vector<std::string> holes;
        if (matchFrom(t.pieces, 0, msg, 0, holes)) return Matched{t.kind, std::move(holes)};
    }
    return std::nullopt;
}

// Fills the first template of the kind, so the result has the wording matchText accepts. A kind
// without a template gives an empty string.
std::string codeText(TextKind k, const std::string& code) {
    for (const auto& t : templates()) {
        if (t.kind != k) continue;
        std::string out;
        for (const auto& p : t.pieces) out += p.hole == Hole::code ? std::string_view(code) : p.literal;
        return out;
    }
    return {};
}

// The code hole takes digits only, so the masked text no longer matches its own template.
std::string maskedCodeText(TextKind k) { return codeText(k, "****"); }

// The gate puts these names in the outbox entry, the log and the key that keeps a move's texts
// apart, so renaming one changes that key.
const char* kindName(TextKind k) {
    switch (k) {
        case TextKind::registrationCode:
            return "registrationCode";
        case TextKind::resetCode:
            return "resetCode";
        case TextKind::passwordChanged:
            return "passwordChanged";
        case TextKind::bookingConfirmed:
            return "bookingConfirmed";
        case TextKind::newOrder:
            return "newOrder";
        case TextKind::orderCancelled:
            return "orderCancelled";
        case TextKind::orderCancelledPeer:
            return "orderCancelledPeer";
        case TextKind::rescheduled:
            return "rescheduled";
        case TextKind::rescheduledPeer:
            return "rescheduledPeer";
    }
    return "unknown";
}

// For customer and orderPeer the gate demands a customer session and then checks the number
// against the orders. The fallback after the switch lands on that stricter path, not on anyNumber.
Receivers receiversOf(TextKind k) {
    switch (k) {
        case TextKind::registrationCode:
        case TextKind::resetCode:
            return Receivers::anyNumber;
        case TextKind::passwordChanged:
            return Receivers::passwordChanged;
        case TextKind::bookingConfirmed:
        case TextKind::orderCancelled:
        case TextKind::rescheduled:
            return Receivers::customer;
        case TextKind::newOrder:
        case TextKind::orderCancelledPeer:
        case TextKind::rescheduledPeer:
            return Receivers::orderPeer;
    }
    return Receivers::customer;
}

// Must cover each kind that receiversOf maps to anyNumber: the gate draws a code for those, and
// this test keeps their text out of the log.
bool isCode(TextKind k) { return k == TextKind::registrationCode || k == TextKind::resetCode; }

} // namespace orvessa::sms
