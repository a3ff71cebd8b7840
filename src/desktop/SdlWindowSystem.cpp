// The SDL2 window system, built as the module "orvessa-window" and loaded by the window runner
// only (see WindowSystem.h).
#include "desktop/WindowSystem.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <type_traits>

namespace desktop {

namespace {

// Implements the window interface on SDL2. open has to succeed before the other calls are of use;
// wait and poll then turn SDL events into WindowEvents through translate, and present shows
// finished pictures. wake ends a wait from another thread, either by an SDL event or, under
// drivers that cannot wait, through a condition variable.
class SdlWindowSystem final : public WindowSystem {
public:
    // Takes things down in the reverse order of their creation. Each step is guarded because open
    // returns early on failure and leaves the cleaning up to this destructor.
    ~SdlWindowSystem() override {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (started_) SDL_Quit();
    }

    bool open(const std::string& title, int width, int height, std::string& error) override {
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // touches come as touches only
        SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1"); // the back key is ours, not the system's
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = std::string("cannot open a window (") + SDL_GetError() + "); run with --headless";
            return false;
        }
        // Set before the steps that can still fail, so that SDL_Quit runs after each of the early
        // returns below.
        started_ = true;
        // Without a display SDL falls back to a driver that draws nowhere, and the program would
        // run on unseen; unless someone chose that driver on purpose, say so and stop.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        // Kept beyond open, since wait and wake must agree on which mechanism they use.
        sleepsItself_ = driver == "offscreen" || driver == "dummy";
        if (sleepsItself_ && !std::getenv("SDL_VIDEODRIVER")) {
            error =
                "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                "run with --headless, or start it inside a desktop session";
            return false;
        }
        // With high DPI allowed, the drawable can have more pixels than the window has units,
        // which is why mouse positions pass through toPixels.
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
        if (!window_) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        // Vertical sync makes presenting wait for the display. Where no accelerated renderer can
        // be made, the software one takes over, without asking for sync.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            error = std::string("cannot draw into the window: ") + SDL_GetError();
            return false;
        }
        // Reserves an event type of our own, which wake pushes to end a wait and translate drops.
        wakeEvent_ = SDL_RegisterEvents(1);
        SDL_StopTextInput();
        return true;
    }

    void drawableSize(int& width, int& height) override { SDL_GetRendererOutputSize(renderer_, &width, &height); }

    // False means that there is nothing to handle, not that the time is up: a wake-up or an event
    // translate drops ends the wait early as well. Without a timeout the SDL branch waits as long
    // as it takes.
    bool wait(std::optional<int> timeoutMs, WindowEvent& event) override {
        if (sleepsItself_) {
            // These drivers cannot wait: SDL would poll them every millisecond. No input comes
            // from them, so sleep until woken instead, a second at most, so that a quit signal
            // (which SDL turns into an event when polled) is still heard.
            if (poll(event)) return true;
            {
                std::unique_lock lock(wakeMutex_);
                // No timeout and 5000 both become 1000, and -3 becomes 0. The condition is tested
                // before sleeping, so a wake that came just after the poll above is not lost, and
                // a spurious wake-up does not end the sleep.
                wakeUp_.wait_for(lock, std::chrono::milliseconds(std::clamp(timeoutMs.value_or(1000), 0, 1000)),
                                 [&] { return woken_; });
                // Cleared under the lock; several wakes before this point count as one.
                woken_ = false;
            }
            return poll(event);
        }
        SDL_Event e;
        if (!(timeoutMs ? SDL_WaitEventTimeout(&e, *timeoutMs) : SDL_WaitEvent(&e))) return false;
        return translate(e, event);
    }

    // Passes over events that translate drops and hands out the first that counts, leaving later
    // ones queued. Callers repeat it until false to empty the queue.
    bool poll(WindowEvent& event) override {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (translate(e, event)) return true;
        return false;
    }

    void wake() override {
        if (sleepsItself_) {
            // wait tests the flag under the same lock, so the signal cannot fall between its test
            // and its sleep.
            std::lock_guard lock(wakeMutex_);
            woken_ = true;
            wakeUp_.notify_one();
            return;
        }
        SDL_Event e{};
        e.type = wakeEvent_;
        SDL_PushEvent(&e); // thread-safe
    }

    void present(const display::Picture& picture) override {
        // The texture is reused from frame to frame and remade only when the picture changes size,
        // as after a resize.
        if (!texture_ || texW_ != picture.width || texH_ != picture.height) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         picture.width, picture.height);
            texW_ = picture.width;
            texH_ = picture.height;
        }
        // SDL copies the pixels during the call, so the picture need not outlive it. The pixels
        // must be 32-bit ARGB to match the texture, and the stride must be in bytes.
        SDL_UpdateTexture(texture_, nullptr, picture.pixels.data(), picture.stride());
        SDL_RenderClear(renderer_);
        // Null rectangles stretch the whole texture over the whole target, so a picture of another
        // size still fills the window.
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    void textInput(bool on) override {
        if (on)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }

private:
    // Mouse events count in window units, while WindowEvent carries drawable pixels. With a window
    // 540 wide and a drawable 1080 wide, x = 100 becomes 100 * 1080 / 540 = 200. The conversion to
    // double keeps fractions.
    void toPixels(int x, int y, WindowEvent& out) {
        int ww = 1, wh = 1, pw = 1, ph = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        drawableSize(pw, ph);
        out.x = x * double(pw) / ww;
        out.y = y * double(ph) / wh;
    }

    // False for events the runner does not hear of.
    bool translate(const SDL_Event& e, WindowEvent& out) {
        using K = WindowEvent::Kind;
        // Starts from a blank event, so no text, key or finger flag carries over from the last
        // one. On false the fields may be half filled and must be ignored.
        out = {};
        // Tested ahead of the switch because the number is known only at run time and cannot be a
        // case label.
        if (e.type == wakeEvent_) return false;
        switch (e.type) {
            case SDL_QUIT:
                out.kind = K::quit;
                return true;
            case SDL_WINDOWEVENT:
                // Resizing, exposing, moving and focus changes are not told apart; each one asks
                // for a redraw.
                out.kind = K::redraw;
                return true;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // A mouse event made from a touch would repeat the finger event, so it is dropped
                // even if the hint set in open has no effect.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
                out.kind = e.type == SDL_MOUSEBUTTONDOWN ? K::pointerDown : K::pointerUp;
                toPixels(e.button.x, e.button.y, out);
                return true;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
                out.kind = K::pointerMove;
                toPixels(e.motion.x, e.motion.y, out);
                return true;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                int pw = 1, ph = 1;
                drawableSize(pw, ph);
                out.kind = e.type == SDL_FINGERDOWN     ? K::pointerDown
                           : e.type == SDL_FINGERMOTION ? K::pointerMove
                                                        : K::pointerUp;
                out.finger = true;
                // Finger positions are fractions of the window, from 0 to 1, so they scale
                // directly by the drawable: 0.5 of 1080 pixels is 540.
                out.x = e.tfinger.x * pw;
                out.y = e.tfinger.y * ph;
                return true;
            }
            case SDL_DROPFILE:
                if (!e.drop.file) return false;
                out.kind = K::fileDrop;
                out.text = e.drop.file;
                // SDL passes ownership of the name to the receiver, so it is freed once copied.
                SDL_free(e.drop.file);
                return true;
            case SDL_TEXTINPUT:
                out.kind = K::text;
                out.text = e.text.text;
                return true;
            // Printable characters return false here, since they arrive separately as
            // SDL_TEXTINPUT while text input is on.
            case SDL_KEYDOWN: {
                auto key = e.key.keysym;
                out.kind = K::key;
                if (key.sym == SDLK_ESCAPE || key.sym == SDLK_AC_BACK)
                    out.kind = K::back;
                else if (key.sym == SDLK_BACKSPACE)
                    out.key = display::Key::Backspace;
                else if (key.sym == SDLK_DELETE)
                    out.key = display::Key::Delete;
                else if (key.sym == SDLK_LEFT)
                    out.key = display::Key::Left;
                else if (key.sym == SDLK_RIGHT)
                    out.key = display::Key::Right;
                else if (key.sym == SDLK_HOME)
                    out.key = display::Key::Home;
                else if (key.sym == SDLK_END)
                    out.key = display::Key::End;
                else if (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER)
                    out.key = display::Key::Enter;
                else if (key.sym == SDLK_v && (key.mod & KMOD_CTRL)) {
                    // A paste is reported as a text event, so it takes the same path as typing.
                    // The clipboard string belongs to the caller and is freed after the copy.
                    char* clip = SDL_GetClipboardText();
                    if (!clip) return false;
                    out.kind = K::text;
                    out.text = clip;
                    SDL_free(clip);
                } else {
                    return false;
                }
                return true;
            }
            default:
                return false;
        }
    }

    bool started_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texW_ = 0, texH_ = 0;
    Uint32 wakeEvent_ = 0;
    bool sleepsItself_ = false; // the video driver cannot wait for events (offscreen, dummy)
    // Guards woken_, which wake sets and wait uses up.
    std::mutex wakeMutex_;
    std::condition_variable wakeUp_;
    bool woken_ = false;
};

} // namespace

} // namespace desktop

// C linkage and default visibility give the module one exported, unmangled name to look up. The
// caller owns the returned object and has to delete it.
extern "C" __attribute__((visibility("default"))) desktop::WindowSystem* orvessaMakeWindowSystem() {
    return new desktop::SdlWindowSystem();
}
// A function looked up by name carries no type, so a changed signature would otherwise show only
// at run time; this makes it fail the build.
static_assert(std::is_same_v<decltype(&orvessaMakeWindowSystem), desktop::MakeWindowSystemFn>);
