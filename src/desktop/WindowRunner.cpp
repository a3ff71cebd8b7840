#include "desktop/WindowRunner.h"

#include "desktop/Session.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace desktop {

namespace {

struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texW = 0, texH = 0;
    ~SdlWindow() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

} // namespace

int runWindow(App& app, const WindowOptions& options) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // touches come as touches only
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1"); // the back key is ours, not the system's
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "orvessa: cannot open a window (" << SDL_GetError() << "); run with --headless\n";
        return 1;
    }
    SdlWindow w;
    // Without a display SDL falls back to a driver that draws nowhere, and the program would
    // run on unseen; unless someone chose that driver on purpose, say so and stop.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
        std::cerr << "orvessa: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                     "run with --headless, or start it inside a desktop session\n";
        return 1;
    }
    w.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!w.window) {
        spdlog::error("cannot open a window: {}", SDL_GetError());
        return 1;
    }
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    if (!w.renderer) {
        spdlog::error("cannot draw into the window: {}", SDL_GetError());
        return 1;
    }
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(w.renderer, &pw, &ph);
    Session session(pw, ph, false);
    auto& loop = session.loop();
    auto& stage = session.stage();
    Uint32 wakeEvent = SDL_RegisterEvents(1);
    loop.setWakeHook([wakeEvent] {
        SDL_Event e{};
        e.type = wakeEvent;
        SDL_PushEvent(&e); // thread-safe
    });
    SDL_StopTextInput();
    stage.onFocusChange = [&](display::TextField* f) {
        if (f)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    };
    session.start(app, false);

    auto toPixels = [&](int x, int y) {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(w.window, &ww, &wh);
        return display::Point{x * double(stage.stageWidth()) / ww, y * double(stage.stageHeight()) / wh};
    };
    auto picture = display::Picture::make(stage.stageWidth(), stage.stageHeight());
    bool running = true;
    bool dirty = true;
    auto handle = [&](const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                running = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    SDL_GetRendererOutputSize(w.renderer, &pw, &ph);
                    stage.resize(pw, ph);
                }
                dirty = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                {
                    auto p = toPixels(e.button.x, e.button.y);
                    if (e.type == SDL_MOUSEBUTTONDOWN)
                        stage.pointerDown(p.x, p.y);
                    else
                        stage.pointerUp(p.x, p.y);
                }
                dirty = true;
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !stage.pointerIsDown()) break;
                {
                    auto p = toPixels(e.motion.x, e.motion.y);
                    stage.pointerMove(p.x, p.y);
                }
                dirty = true;
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                double x = e.tfinger.x * stage.stageWidth(), y = e.tfinger.y * stage.stageHeight();
                if (e.type == SDL_FINGERDOWN)
                    stage.pointerDown(x, y);
                else if (e.type == SDL_FINGERMOTION)
                    stage.pointerMove(x, y);
                else
                    stage.pointerUp(x, y);
                dirty = true;
                break;
            }
            case SDL_TEXTINPUT:
                stage.textInput(e.text.text);
                dirty = true;
                break;
            case SDL_KEYDOWN: {
                auto key = e.key.keysym;
                if (key.sym == SDLK_ESCAPE || key.sym == SDLK_AC_BACK)
                    stage.backKey();
                else if (key.sym == SDLK_BACKSPACE)
                    stage.keyDown(display::Key::Backspace);
                else if (key.sym == SDLK_DELETE)
                    stage.keyDown(display::Key::Delete);
                else if (key.sym == SDLK_LEFT)
                    stage.keyDown(display::Key::Left);
                else if (key.sym == SDLK_RIGHT)
                    stage.keyDown(display::Key::Right);
                else if (key.sym == SDLK_HOME)
                    stage.keyDown(display::Key::Home);
                else if (key.sym == SDLK_END)
                    stage.keyDown(display::Key::End);
                else if (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER)
                    stage.keyDown(display::Key::Enter);
                else if (key.sym == SDLK_v && (key.mod & KMOD_CTRL)) {
                    if (char* clip = SDL_GetClipboardText()) {
                        stage.textInput(clip);
                        SDL_free(clip);
                    }
                }
                dirty = true;
                break;
            }
            default:
                break;
        }
    };

    while (running) {
        if (loop.runOnce()) dirty = true;
        if (dirty) {
            if (picture->width != stage.stageWidth() || picture->height != stage.stageHeight())
                picture = display::Picture::make(stage.stageWidth(), stage.stageHeight());
            session.renderer().render(stage, *picture, 0xFFF5F5F5);
            if (!w.texture || w.texW != picture->width || w.texH != picture->height) {
                if (w.texture) SDL_DestroyTexture(w.texture);
                w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                              picture->width, picture->height);
                w.texW = picture->width;
                w.texH = picture->height;
            }
            SDL_UpdateTexture(w.texture, nullptr, picture->pixels.data(), picture->stride());
            SDL_RenderClear(w.renderer);
            SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
            SDL_RenderPresent(w.renderer);
            dirty = false;
        }
        // Sleep until input, a worker's result, the next timer or the next tween frame; with
        // nothing pending the loop blocks and the process uses no CPU.
        auto waitMs = loop.msUntilNextWork();
        SDL_Event e;
        int got = waitMs ? SDL_WaitEventTimeout(&e, static_cast<int>(*waitMs)) : SDL_WaitEvent(&e);
        while (got) {
            if (e.type != wakeEvent) loop.guarded([&] { handle(e); });
            got = SDL_PollEvent(&e);
        }
    }
    loop.setWakeHook({});
    return 0;
}

} // namespace desktop
