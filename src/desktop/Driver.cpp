/*
 * Drives the app the way a user or a script would, and checks what it shows. Paths are resolved by
 * find, visibleArea works out which part of an object can be seen, and the input methods send
 * their events to the stage inside loop.guarded. They then call step, which turns a newly counted
 * loop error into a DriverError. The expect methods may first poll through within, and when that
 * runs out they check once more to produce an exact message.
 */
#include "desktop/Driver.h"

#include "display/Sprite.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace desktop {

using display::DisplayObject;
using display::Rect;

namespace {

// Quotes a text for an error message and escapes line breaks and backslashes, so that "a\r" and
// "a\n" can be told apart when a comparison fails.
std::string shown(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out + "\"";
}

// Visits the tree depth first and tries the path at each object named `first`, so a path may start
// at any depth. The remainder is left to Sprite::find. The search goes on below a match, since an
// object of the same name may lie deeper.
void collect(DisplayObject& o, const std::string& first, const std::string& rest, std::vector<DisplayObject*>& out) {
    if (o.name == first) {
        if (rest.empty())
            out.push_back(&o);
        else if (auto* s = dynamic_cast<display::Sprite*>(&o))
            if (auto f = s->find(rest)) out.push_back(f.get());
    }
    if (auto* s = dynamic_cast<display::Sprite*>(&o))
        for (auto& c : s->children()) collect(*c, first, rest, out);
}

} // namespace

DisplayObject* Driver::find(const std::string& path) const {
    if (path.empty()) return nullptr;
    auto dot = path.find('.');
    // "page.row.btn" splits into "page" and "row.btn"; without a dot, `first` is the whole path
    // and `rest` stays empty.
    std::string first = path.substr(0, dot), rest = dot == std::string::npos ? "" : path.substr(dot + 1);
    std::vector<DisplayObject*> found;
    collect(s_.stage(), first, rest, found);
    // `found` is in drawing order; the last drawn lies on top.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        if ((*it)->visibleInTree()) return *it;
    // With no visible match the topmost hidden one is returned, which lets callers report "hidden"
    // rather than "no object".
    return found.empty() ? nullptr : found.back();
}

DisplayObject& Driver::get(const std::string& path) const {
    auto* o = find(path);
    if (!o) throw DriverError("no object at path '" + path + "'");
    return *o;
}

display::TextField& Driver::textField(const std::string& path) const {
    auto& o = get(path);
    auto* t = dynamic_cast<display::TextField*>(&o);
    if (!t) throw DriverError("'" + path + "' is a " + o.typeName() + ", not a text field");
    return *t;
}

// Gives the part of the object that can be seen, in stage coordinates, or nullopt when it is
// hidden, not on this stage, without bounds, or cut away entirely.
std::optional<Rect> Driver::visibleArea(const DisplayObject& obj) const {
    if (!obj.visibleInTree() || obj.stage() != &s_.stage()) return std::nullopt;
    auto b = obj.stageBounds();
    if (!b) return std::nullopt;
    Rect r = b->intersected(*s_.stage().screenRect());
    // Starts at the object itself, because its own mask cuts it just as an ancestor's does. A row
    // scrolled out of a masked list therefore counts as not visible even within the screen.
    for (const DisplayObject* o = &obj; o; o = o->parent())
        if (o->mask()) r = r.intersected(o->maskStageRect().value_or(Rect{}));
    if (r.isEmpty()) return std::nullopt;
    return r;
}

bool Driver::isVisible(const std::string& path) const {
    auto* o = find(path);
    return o && visibleArea(*o).has_value();
}

void Driver::step() {
    // Advances by zero milliseconds, so the loop gets a turn while its clock stays where it is.
    s_.loop().advance(0);
    checkLoop();
}

void Driver::checkLoop() {
    if (s_.loop().errors() != seenErrors_) {
        // Noted before the throw; otherwise the next check would report the same error again.
        seenErrors_ = s_.loop().errors();
        throw DriverError("the app failed: " + s_.loop().lastError());
    }
}

// Converts script coordinates to stage pixels: at a scale of 0.5, (100, 40) becomes (50, 20).
// Areas from visibleArea are in stage pixels already and must not be converted again.
display::Point Driver::toStage(double x, double y) const { return {x * s_.scale(), y * s_.scale()}; }

void Driver::tap(const std::string& path) {
    auto& o = get(path);
    auto area = visibleArea(o);
    if (!area) throw DriverError("cannot tap '" + path + "': it is hidden or off the screen");
    // The centre of the visible part, not of the whole object: a half-covered row is touched where
    // it shows.
    auto c = area->center();
    s_.loop().guarded([&] {
        s_.stage().pointerDown(c.x, c.y);
        s_.stage().pointerUp(c.x, c.y);
    });
    step();
}

void Driver::type(const std::string& path, const std::string& text) {
    auto& f = textField(path);
    if (!f.isInput()) throw DriverError("cannot type into '" + path + "': it is not an input field");
    s_.loop().guarded([&] {
        s_.stage().setFocus(&f);
        // The caret goes to the end first, so the new text is added after what the field already
        // holds.
        f.moveCaret(display::TextField::CaretMove::End);
        s_.stage().textInput(text);
    });
    step();
}

void Driver::erase(const std::string& path) {
    auto& f = textField(path);
    if (!f.isInput()) throw DriverError("cannot erase '" + path + "': it is not an input field");
    s_.loop().guarded([&] {
        s_.stage().setFocus(&f);
        f.eraseByUser();
    });
    step();
}

void Driver::back() {
    s_.loop().guarded([&] { s_.stage().backKey(); });
    step();
}

void Driver::key(display::Key key) {
    s_.loop().guarded([&] { s_.stage().keyDown(key); });
    step();
}

// Presses at the centre of the visible part, moves in equal steps and releases at the end point.
// The start is worked out once, so the pointer's path does not change if the object moves along
// with it.
void Driver::drag(const std::string& path, double dx, double dy, int steps) {
    auto& o = get(path);
    auto area = visibleArea(o);
    if (!area) throw DriverError("cannot drag '" + path + "': it is hidden or off the screen");
    auto c = area->center();
    double sx = dx * s_.scale(), sy = dy * s_.scale();
    // With zero or fewer steps there would be no move between press and release.
    steps = std::max(1, steps);
    s_.loop().guarded([&] { s_.stage().pointerDown(c.x, c.y); });
    step();
    for (int i = 1; i <= steps; ++i) {
        // At a scale of 1, dx = 40 in 4 steps moves to +10, +20, +30 and +40. The loop gets a turn
        // after each, so the app can react to the single moves.
        s_.loop().guarded([&] { s_.stage().pointerMove(c.x + sx * i / steps, c.y + sy * i / steps); });
        step();
    }
    s_.loop().guarded([&] { s_.stage().pointerUp(c.x + sx, c.y + sy); });
    step();
}

void Driver::press(double x, double y) {
    auto p = toStage(x, y);
    s_.loop().guarded([&] { s_.stage().pointerDown(p.x, p.y); });
    step();
}

void Driver::move(double x, double y) {
    auto p = toStage(x, y);
    s_.loop().guarded([&] { s_.stage().pointerMove(p.x, p.y); });
    step();
}

void Driver::release(double x, double y) {
    auto p = toStage(x, y);
    s_.loop().guarded([&] { s_.stage().pointerUp(p.x, p.y); });
    step();
}

void Driver::wait(std::int64_t ms) {
    // Time moves a frame at a time and work handed to workers is let finish between frames, so
    // a chain of transfers (each started by the previous one's answer) runs as it would on a
    // phone. All of that waiting shares one budget of real time, so a silent server still
    // meets its time-out on the clock.
    auto& loop = s_.loop();
    const auto budgetEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    const std::int64_t end = loop.nowMs() + std::max<std::int64_t>(ms, 0);
    // The body runs at least once, so wait(0) and negative times still let workers finish and give
    // the loop a turn.
    do {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(budgetEnd - std::chrono::steady_clock::now()).count();
        // Once the real-time budget is spent, the remaining frames pass without waiting for
        // workers.
        if (left > 0) loop.drainWorkers(left);
        // The last advance is cut short to end exactly on time: 40 ms with 16 ms frames runs as
        // 16, 16 and 8.
        loop.advance(std::min<std::int64_t>(end - loop.nowMs(), loop.frameMs));
    } while (loop.nowMs() < end);
    checkLoop();
}

// Runs until nothing is moving or pending, or until maxMs have passed on the loop's clock.
// Reaching that limit is not an error; only a failure in the loop throws.
void Driver::settle(std::int64_t maxMs) {
    auto& loop = s_.loop();
    std::int64_t start = loop.nowMs();
    while (true) {
        loop.drainWorkers(5000);
        loop.advance(0);
        // Work due at a later time does not count as busy, so a distant timer does not hold this
        // up.
        bool busy = loop.tweener().active() || loop.workInFlight() > 0 || loop.msUntilNextWork() == 0;
        if (!busy || loop.nowMs() - start >= maxMs) break;
        loop.advance(loop.frameMs);
    }
    checkLoop();
}

bool Driver::within(std::int64_t ms, const std::function<bool()>& holds) {
    // As `wait`, a frame at a time with worker jobs let finish in between, under a budget of
    // real time so a step that never comes still ends.
    auto& loop = s_.loop();
    // Real time is limited to at least five seconds, even for a short ms, so that slow workers get
    // their chance.
    const auto budgetEnd =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<std::int64_t>(ms, 5000));
    const std::int64_t end = loop.nowMs() + std::max<std::int64_t>(ms, 0);
    while (true) {
        // Checked in each round, so a failing app ends the wait with its own error and not with an
        // unmet expectation.
        checkLoop();
        if (holds()) return true;
        // Tested after holds(), so the state reached by the last frame is still looked at, and ms
        // = 0 means one check.
        if (loop.nowMs() >= end || std::chrono::steady_clock::now() >= budgetEnd) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(budgetEnd - std::chrono::steady_clock::now()).count();
        // Drains for 50 ms at most, so that the condition is tested again soon even while a worker
        // takes long.
        if (left > 0 && loop.workInFlight() > 0) loop.drainWorkers(std::min<std::int64_t>(left, 50));
        loop.advance(std::min<std::int64_t>(end - loop.nowMs(), loop.frameMs));
    }
}

void Driver::expectVisible(const std::string& path, std::optional<std::int64_t> withinMs) {
    if (withinMs && within(*withinMs, [&] {
            auto* o = find(path);
            return o && visibleArea(*o);
        }))
        return;
    // Reached without a time limit or after it ran out. get throws if the object is missing;
    // otherwise the reason is worked out from its present state.
    auto& o = get(path);
    if (visibleArea(o)) return;
    std::string why = !o.visibleInTree() ? "it is hidden" : "it lies off the screen";
    // Looks upwards from the object and names the nearest one that is switched off, which is often
    // a page and not the object asked for.
    for (const DisplayObject* a = &o; a; a = a->parent())
        if (!a->visible) {
            why = "'" + a->debugPath() + "' is hidden";
            break;
        }
    throw DriverError("expected '" + path + "' visible, but " + why);
}

void Driver::expectHidden(const std::string& path, std::optional<std::int64_t> withinMs) {
    // Gone counts as hidden: a page that left is taken off the tree.
    if (withinMs && within(*withinMs, [&] {
            auto* o = find(path);
            return !o || !visibleArea(*o);
        }))
        return;
    auto* o = find(path);
    if (!o || !visibleArea(*o)) return;
    throw DriverError("expected '" + path + "' hidden, but it is visible");
}

void Driver::expectText(const std::string& path, const std::string& text, std::optional<std::int64_t> withinMs) {
    if (withinMs && within(*withinMs, [&] {
            auto* o = find(path);
            // The cast gives null for a missing object as well as for one that is no text field,
            // so both just keep the wait going.
            auto* f = dynamic_cast<display::TextField*>(o);
            return f && f->text() == text;
        }))
        return;
    // Here a missing object or a wrong type gets its own message. Visibility is not asked for: the
    // text of a hidden field is compared too.
    auto& f = textField(path);
    if (f.text() != text)
        throw DriverError("expected '" + path + "' to read " + shown(text) + ", found " + shown(f.text()));
}

void Driver::pick(const std::string& file) {
    // The hook is tested before the call because an empty std::function would throw an exception
    // of its own.
    if (!s_.hooks().pick || !s_.hooks().pick(file)) throw DriverError("the app has no photo picker to answer");
}

void Driver::expectToast(const std::string& text, std::optional<std::int64_t> withinMs) {
    if (withinMs && within(*withinMs, [&] { return toast() == text; })) return;
    // An empty text stands for no toast, so expecting "" checks that none is showing.
    auto t = toast();
    if (t != text)
        throw DriverError("expected the toast " + shown(text) + ", found " +
                          (t.empty() ? std::string("no toast") : shown(t)));
}

// Undoes the escapes that shown writes, though not its quotes. A backslash before any other
// character, or at the very end, is kept as it is.
std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char n = text[i + 1];
            if (n == 'r') {
                out += '\r';
                ++i;
                continue;
            }
            if (n == 'n') {
                out += '\n';
                ++i;
                continue;
            }
            // Both backslashes are consumed together, so two backslashes followed by an n give one
            // backslash and an n, not a line break.
            if (n == '\\') {
                out += '\\';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace desktop
