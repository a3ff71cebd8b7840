/*
 * Plays a scenario by reading it line by line, splitting each line into a command and its
 * arguments, and carrying it out through a Driver. Bad usage, bad numbers and failed expectations
 * all surface as exceptions; playScript catches them, adds the file, line number and command, and
 * stops at the first one. Commands that take free text work on the unsplit remainder of the line,
 * so blanks inside the text survive.
 */
#include "desktop/Driver.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iostream>
#include <sstream>

namespace desktop {

namespace {

constexpr std::int64_t kMaxWaitMs = 3600000;

// One line in several views: words serves fixed arguments, while rest and afterFirst keep the
// original spacing. For "type a.b  hi x" with two blanks after a.b, words is a.b, hi, x and
// afterFirst is " hi x", with the second blank kept.
struct Line {
    std::string command;
    std::vector<std::string> words; // after the command
    std::string rest;               // everything after the command word
    std::string afterFirst;         // everything after the first argument (TEXT)
};

// Needs at least one character that is not a blank, which playScript makes sure of; on a blank
// line i would be npos and substr would throw.
Line split(const std::string& raw) {
    Line l;
    size_t i = raw.find_first_not_of(" \t");
    size_t e = raw.find_first_of(" \t", i);
    l.command = raw.substr(i, e == std::string::npos ? std::string::npos : e - i);
    if (e == std::string::npos) return l;
    size_t r = raw.find_first_not_of(" \t", e);
    if (r == std::string::npos) return l;
    // Blanks at the end of the line stay in rest, and so become part of a text or file name.
    l.rest = raw.substr(r);
    std::istringstream in(l.rest);
    for (std::string w; in >> w;) l.words.push_back(w);
    size_t f = l.rest.find_first_of(" \t");
    if (f != std::string::npos) {
        // TEXT runs to the end of the line: only the one separating blank is dropped.
        l.afterFirst = l.rest.substr(f + 1);
    }
    return l;
}

double number(const std::string& w, const char* what) {
    double v = 0;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    // The second test demands that the whole word was used: "12.5" passes, while "12ms" stops at
    // the m and is refused.
    if (ec != std::errc() || p != w.data() + w.size())
        throw DriverError(fmt::format("{} must be a number, got '{}'", what, w));
    return v;
}

bool isWholeNumber(const std::string& w) {
    // all_of is true for an empty range, hence the separate test. The unsigned char parameter
    // keeps isdigit defined for bytes above 127.
    return !w.empty() && std::all_of(w.begin(), w.end(), [](unsigned char ch) { return std::isdigit(ch); });
}

std::int64_t limit(const std::string& w) {
    if (!isWholeNumber(w)) throw DriverError(fmt::format("MS must be a whole number of milliseconds, got '{}'", w));
    // Digits beyond the 64-bit range make stoll throw, which playScript reports like other failed
    // lines.
    return std::stoll(w);
}

// A minimum, for commands whose last argument may run over several words; exactly serves those
// with a fixed count, where a stray word is an error.
void need(const Line& l, size_t n, const char* usage) {
    if (l.words.size() < n) throw DriverError(fmt::format("usage: {}", usage));
}

void exactly(const Line& l, size_t n, const char* usage) {
    if (l.words.size() != n) throw DriverError(fmt::format("usage: {}", usage));
}

// Each branch checks the number of words before indexing them, as a bare command has none.
void run(Driver& d, const Line& l) {
    const auto& c = l.command;
    if (c == "tap") {
        exactly(l, 1, "tap PATH");
        d.tap(l.words[0]);
    } else if (c == "type") {
        need(l, 2, "type PATH TEXT");
        d.type(l.words[0], unescape(l.afterFirst));
    } else if (c == "erase") {
        exactly(l, 1, "erase PATH");
        d.erase(l.words[0]);
    } else if (c == "back") {
        exactly(l, 0, "back");
        d.back();
    } else if (c == "key") {
        exactly(l, 1, "key tab|backtab|enter");
        const auto& k = l.words[0];
        if (k == "tab")
            d.key(display::Key::Tab);
        else if (k == "backtab")
            d.key(display::Key::BackTab);
        else if (k == "enter")
            d.key(display::Key::Enter);
        else
            throw DriverError("usage: key tab|backtab|enter");
    } else if (c == "wait") {
        exactly(l, 1, "wait MS");
        double ms = number(l.words[0], "MS");
        // from_chars also reads "nan", which slips through here because comparisons with it are
        // false. The negated test below catches it, and "inf" too, before the cast to an integer.
        if (ms < 0) throw DriverError("MS must not be negative");
        // The clock moves a frame at a time, so a wait of years would never end.
        if (!(ms <= kMaxWaitMs)) throw DriverError(fmt::format("MS must be at most {} (an hour)", kMaxWaitMs));
        // The cast drops the fraction: "wait 16.7" waits 16 ms.
        d.wait(static_cast<std::int64_t>(ms));
    } else if (c == "press" || c == "move" || c == "release") {
        exactly(l, 2, "press|move|release X Y");
        double x = number(l.words[0], "X"), y = number(l.words[1], "Y");
        if (c == "press")
            d.press(x, y);
        else if (c == "move")
            d.move(x, y);
        else
            d.release(x, y);
    } else if (c == "swipe") {
        exactly(l, 2, "swipe PATH DX");
        d.swipe(l.words[0], number(l.words[1], "DX"));
    } else if (c == "shot") {
        need(l, 1, "shot FILE");
        d.shot(l.rest);
    } else if (c == "wait-until") {
        if (l.words.empty() || l.words.size() > 2) throw DriverError("usage: wait-until PATH [MS]");
        d.waitUntil(l.words[0], l.words.size() == 2 ? limit(l.words[1]) : 10000);
    } else if (c == "expect-visible" || c == "expect-hidden") {
        if (l.words.empty() || l.words.size() > 2) throw DriverError("usage: " + c + " PATH [MS]");
        std::optional<std::int64_t> ms;
        if (l.words.size() == 2) ms = limit(l.words[1]);
        if (c == "expect-visible")
            d.expectVisible(l.words[0], ms);
        else
            d.expectHidden(l.words[0], ms);
    } else if (c == "expect-text") {
        // Only the path is required, so a line without a text expects an empty one.
        need(l, 1, "expect-text PATH [MS] TEXT");
        // A whole number before a text is the time limit.
        auto text = l.afterFirst;
        std::optional<std::int64_t> ms;
        // Three words are needed before the second counts as a limit, so a lone number is still a
        // text: "expect-text a.b 500" expects 500, while "expect-text a.b 500 Hi" expects Hi
        // within 500 ms.
        if (l.words.size() >= 3 && isWholeNumber(l.words[1])) {
            ms = limit(l.words[1]);
            text = text.substr(text.find_first_of(" \t") + 1);
        }
        d.expectText(l.words[0], unescape(text), ms);
    } else if (c == "pick") {
        need(l, 1, "pick FILE");
        d.pick(l.rest);
    } else if (c == "expect-toast") {
        auto text = l.rest;
        std::optional<std::int64_t> ms;
        // The same rule with one word fewer, as there is no path: "expect-toast 500" expects the
        // text 500.
        if (l.words.size() >= 2 && isWholeNumber(l.words[0])) {
            ms = limit(l.words[0]);
            text = l.afterFirst;
        }
        d.expectToast(unescape(text), ms);
    } else {
        throw DriverError("unknown command '" + c + "'");
    }
}

} // namespace

int playScript(Session& session, const std::string& file) {
    std::ifstream in(file);
    if (!in) {
        std::cerr << file << ": cannot read the script\n";
        return 1;
    }
    Driver d(session);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        // Counted before blank lines and comments are skipped, so the reported number matches the
        // file.
        ++lineNo;
        // getline leaves the carriage return of a Windows line end in place, where it would stick
        // to the last argument.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        size_t first = raw.find_first_not_of(" \t");
        // A # starts a comment only as the first character after blanks; further along it belongs
        // to the text.
        if (first == std::string::npos || raw[first] == '#') continue;
        Line l = split(raw);
        try {
            run(d, l);
        } catch (const std::exception& e) {
            std::cerr << file << ":" << lineNo << ": " << l.command << ": " << e.what() << "\n";
            return 1;
        }
    }
    return 0;
}

} // namespace desktop
