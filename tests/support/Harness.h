#pragma once

#include "desktop/App.h"
#include "desktop/Driver.h"
#include "desktop/Session.h"
#include "display/Display.h"

#include <functional>
#include <memory>
#include <string>

namespace support {

/// An app on a ManualClock on a headless stage (default 540 x 960 pixels, so 640 design units
/// across at 0.84375), rendered by the real renderer. Screen tests read like a person using the
/// phone:
///
///     support::Harness h([](desktop::RunnerContext& ctx) { return makeRoot(ctx); });
///     h.type("nameTxt", "13800138000");
///     h.tap("loginBtn");
///     h.settle();
///     EXPECT_EQ(h.toast(), "\r请输入正确的密码！");
///
/// Paths are dotted instance names; the first name may be anywhere, and the top-most visible
/// match wins (see desktop::Driver). A step that cannot be done (hidden target, missing path)
/// throws desktop::DriverError, which fails the test with its message; an exception inside the
/// loop fails the step that caused it.
class Harness {
public:
    using RootMaker = std::function<display::DisplayObjectPtr(desktop::RunnerContext&)>;

    explicit Harness(int width = 540, int height = 960);
    explicit Harness(const RootMaker& makeRoot, int width = 540, int height = 960);
    Harness(desktop::App& app, int width = 540, int height = 960);
    ~Harness();

    /// Puts a root on the stage (when not given to the constructor) and runs the first turn.
    display::DisplayObjectPtr start(const RootMaker& makeRoot);
    display::DisplayObjectPtr start(desktop::App& app);

    desktop::Session& session() { return *session_; }
    desktop::Driver& driver() { return driver_; }
    display::Stage& stage() { return session_->stage(); }
    display::EventLoop& loop() { return session_->loop(); }
    display::ManualClock& clock() { return *session_->loop().manualClock(); }
    desktop::ScriptHooks& hooks() { return session_->hooks(); }
    /// Design units per stage pixel: stage width / 640.
    double scale() const { return session_->scale(); }

    /// The object at `path` (throws when missing) and typed access (throws when mistyped).
    display::DisplayObject& find(const std::string& path) { return driver_.get(path); }
    template <class T>
    T& get(const std::string& path) {
        auto& o = driver_.get(path);
        auto* t = dynamic_cast<T*>(&o);
        if (!t) throw desktop::DriverError("'" + path + "' is a " + o.typeName() + ", not a " + T::staticTypeName);
        return *t;
    }
    bool exists(const std::string& path) { return driver_.find(path) != nullptr; }
    /// Visible to a person: it and its ancestors visible, and some of it on the screen.
    bool visible(const std::string& path) { return driver_.isVisible(path); }
    std::string text(const std::string& path) { return driver_.textField(path).text(); }

    void tap(const std::string& path) { driver_.tap(path); }
    void type(const std::string& path, const std::string& text) { driver_.type(path, text); }
    void erase(const std::string& path) { driver_.erase(path); }
    void back() { driver_.back(); }
    void swipe(const std::string& path, double dx) { driver_.swipe(path, dx); }
    void drag(const std::string& path, double dx, double dy, int steps = 10) { driver_.drag(path, dx, dy, steps); }
    /// Raw pointer steps in design units.
    void press(double x, double y) { driver_.press(x, y); }
    void move(double x, double y) { driver_.move(x, y); }
    void release(double x, double y) { driver_.release(x, y); }
    /// The soft keyboard opens with `height` screen pixels, or closes.
    void keyboard(bool open, double height = 0);
    /// Moves the clock by `ms` a frame at a time, letting worker jobs finish between frames.
    void advance(std::int64_t ms) { driver_.wait(ms); }
    /// Runs until nothing moves (worker jobs, posted work, tweens).
    void settle() { driver_.settle(); }
    std::string toast() const { return driver_.toast(); }
    /// Writes the screen to a PNG.
    void screenshot(const std::string& file) { session_->screenshot(file); }
    /// The screen as a picture.
    display::PicturePtr frame();

private:
    // An app made from a root maker lives as long as the session, which tells it when the run ends.
    std::unique_ptr<desktop::App> ownApp_;
    std::unique_ptr<desktop::Session> session_;
    desktop::Driver driver_;
};

} // namespace support
