#pragma once

#include "desktop/Session.h"
#include "display/TextField.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace desktop {

/// A failed step or expectation: the message says what was expected and what was found.
class DriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Drives a session the way a person uses the phone; the script player and the test harness
/// are thin layers over it. Paths are dotted instance names ("titleBar.backBtn"); the first name
/// may sit anywhere in the tree, and of several matches the top-most visible one wins (so the
/// page on top is searched first), else the top-most hidden one. Positions given to press /
/// move / release are design units (640 across).
///
/// Every step ends by running the work it caused at the same instant (posted work, timers due
/// now), as the next frame of a real loop would.
class Driver {
public:
    explicit Driver(Session& s) : s_(s) {}

    /// The object at `path`, or nullptr.
    display::DisplayObject* find(const std::string& path) const;
    /// Like find, but throws DriverError naming the path.
    display::DisplayObject& get(const std::string& path) const;
    display::TextField& textField(const std::string& path) const;

    /// The part of the object a finger can reach: its stage bounds inside every mask above it
    /// and inside the screen (stage pixels); nothing when hidden or off screen.
    std::optional<display::Rect> visibleArea(const display::DisplayObject& obj) const;
    bool isVisible(const std::string& path) const;

    /// Presses and releases at the centre of the object's visible area, through the stage: what
    /// lies on top takes it. Throws when the object is hidden or off screen.
    void tap(const std::string& path);
    /// Focuses the field and types after its content, through its restriction and maxChars.
    void type(const std::string& path, const std::string& text);
    /// Focuses the field and empties it as a user would.
    void erase(const std::string& path);
    void back();
    /// A key of the keyboard, as the window hands it to the stage.
    void key(display::Key key);
    /// Press at the object's centre, `steps` moves to (dx, dy) design units away, release.
    void drag(const std::string& path, double dx, double dy, int steps = 10);
    void swipe(const std::string& path, double dx) { drag(path, dx, 0); }
    void press(double x, double y);
    void move(double x, double y);
    void release(double x, double y);
    /// Moves the clock by `ms` a frame at a time, letting worker jobs finish between frames (at
    /// most 5 s of real time in all).
    void wait(std::int64_t ms);
    /// Runs until nothing moves: worker jobs done, posted work run, tweens finished (at most
    /// `maxMs` of clock time). Timers further away are not chased.
    void settle(std::int64_t maxMs = 10000);
    std::string toast() const { return s_.hooks().toastText ? s_.hooks().toastText() : std::string(); }
    void shot(const std::string& file) { s_.screenshot(file); }

    /// The expectations check at once, or, with a limit, wait up to `withinMs` of clock time
    /// a frame at a time (as `wait` does) for what they expect. An object that is not there
    /// counts as hidden.
    void expectVisible(const std::string& path, std::optional<std::int64_t> withinMs = std::nullopt);
    void expectHidden(const std::string& path, std::optional<std::int64_t> withinMs = std::nullopt);
    void expectText(const std::string& path, const std::string& text,
                    std::optional<std::int64_t> withinMs = std::nullopt);
    /// Waits until `path` exists and is visible, up to `withinMs` (default 10 s) of clock time.
    void waitUntil(const std::string& path, std::int64_t withinMs = 10000) { expectVisible(path, withinMs); }
    /// Answers the platform's photo picker with `file` from now on.
    void pick(const std::string& file);
    void expectToast(const std::string& text, std::optional<std::int64_t> withinMs = std::nullopt);

    /// Throws when a callback has thrown inside the loop since the last call.
    void checkLoop();

private:
    void step();
    /// Runs frames until `holds` is true or `ms` of clock time passed; true when it held.
    bool within(std::int64_t ms, const std::function<bool()>& holds);
    display::Point toStage(double x, double y) const;

    Session& s_;
    int seenErrors_ = 0;
};

/// Plays a scenario file (one command a line, `#` comments) against a session. Returns 0 when
/// every line passed; otherwise prints "FILE:LINE: ..." to stderr and returns 1.
int playScript(Session& session, const std::string& file);

/// "\r", "\n" and "\\" in script texts.
std::string unescape(const std::string& text);

} // namespace desktop
