#pragma once

#include "display/Picture.h"
#include "display/Stage.h"

#include <optional>
#include <string>

namespace desktop {

/// One input or window event, already in the stage's terms (drawable pixels).
struct WindowEvent {
    enum class Kind {
        none,
        quit,
        redraw,      ///< resized or exposed: draw again (at drawableSize())
        pointerDown, ///< the left button or a finger went down at (x, y)
        pointerMove, ///< the mouse moved (only matters while the pointer is down) or a finger moved
        pointerUp,
        text, ///< typed, composed or pasted text
        key,
        back,     ///< Escape or the Android back key
        fileDrop, ///< a file dropped on the window (its path in `text`)
    };
    Kind kind = Kind::none;
    double x = 0, y = 0;
    bool finger = false; ///< a touch, not the mouse
    std::string text;
    display::Key key = display::Key::Enter;
};

/// What the window runner needs of a window system: a window to show pictures in, its events,
/// a way to wake the wait from another thread. The SDL2 one lives in the module
/// "orvessa-window" (SdlWindowSystem.cpp), so headless runs never load SDL2 or the display
/// and sound libraries it links.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    /// Opens the window (size in points); false with `error` when there is no display or no
    /// window could be made.
    virtual bool open(const std::string& title, int width, int height, std::string& error) = 0;
    /// The drawable size in pixels (HiDPI aware).
    virtual void drawableSize(int& width, int& height) = 0;
    /// Waits for the next event, at most `timeoutMs` (forever without one); false on time-out or
    /// when only a wake() arrived.
    virtual bool wait(std::optional<int> timeoutMs, WindowEvent& event) = 0;
    /// The next event already queued, without waiting.
    virtual bool poll(WindowEvent& event) = 0;
    /// Ends a wait() early; callable from any thread.
    virtual void wake() = 0;
    /// Shows the picture (sized like the drawable) in the window.
    virtual void present(const display::Picture& picture) = 0;
    /// Turns text input (and the IME) on while a field has focus.
    virtual void textInput(bool on) = 0;
};

/// The module's entry point, exported as "orvessaMakeWindowSystem".
using MakeWindowSystemFn = WindowSystem* (*)();
inline constexpr const char* kWindowModule = "orvessa-window";
inline constexpr const char* kMakeWindowSystem = "orvessaMakeWindowSystem";

} // namespace desktop
