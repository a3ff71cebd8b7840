#include "desktop/WindowRunner.h"

#include "desktop/Session.h"
#include "desktop/WindowSystem.h"
#include "platform/Module.h"

#include <iostream>
#include <memory>
#include <string>

namespace desktop {

int runWindow(App& app, const WindowOptions& options) {
    std::string error;
    auto make = platform::Module::find<MakeWindowSystemFn>(kWindowModule, kMakeWindowSystem, error);
    std::unique_ptr<WindowSystem> w(make ? make() : nullptr);
    if (!w) {
        std::cerr << "orvessa: no window system: " << error << "; run with --headless\n";
        return 1;
    }
    if (!w->open(options.title, options.width, options.height, error)) {
        std::cerr << "orvessa: " << error << "\n";
        return 1;
    }
    int pw = 0, ph = 0;
    w->drawableSize(pw, ph);
    Session session(pw, ph, false);
    auto& loop = session.loop();
    auto& stage = session.stage();
    loop.setWakeHook([sys = w.get()] { sys->wake(); });
    stage.onFocusChange = [sys = w.get()](display::TextField* f) { sys->textInput(f != nullptr); };
    session.start(app, false);

    auto picture = display::Picture::make(stage.stageWidth(), stage.stageHeight());
    bool running = true;
    bool dirty = true;
    bool force = true; // drawn even if the stage is as it was: the window was resized or uncovered
    auto handle = [&](const WindowEvent& e) {
        using K = WindowEvent::Kind;
        switch (e.kind) {
            case K::none:
                return;
            case K::quit:
                running = false;
                return;
            case K::redraw:
                w->drawableSize(pw, ph);
                if (pw != stage.stageWidth() || ph != stage.stageHeight()) stage.resize(pw, ph);
                force = true;
                break;
            case K::pointerDown:
                stage.pointerDown(e.x, e.y);
                break;
            case K::pointerMove:
                if (!e.finger && !stage.pointerIsDown()) return; // a mouse hovering does nothing
                stage.pointerMove(e.x, e.y);
                break;
            case K::pointerUp:
                stage.pointerUp(e.x, e.y);
                break;
            case K::text:
                stage.textInput(e.text);
                break;
            case K::key:
                stage.keyDown(e.key);
                break;
            case K::back:
                stage.backKey();
                break;
            case K::fileDrop:
                session.hooks().drop(e.text);
                break;
        }
        dirty = true;
    };

    while (running) {
        if (loop.runOnce()) dirty = true;
        // The keyboard's frame follows its control to where this turn moved it.
        if (dirty) stage.placeKeyFocusMark();
        // A timer or an answer that changed nothing on the screen draws nothing.
        if (dirty && !force && session.renderer().unchanged(stage)) dirty = false;
        if (dirty) {
            if (picture->width != stage.stageWidth() || picture->height != stage.stageHeight())
                picture = display::Picture::make(stage.stageWidth(), stage.stageHeight());
            session.renderer().render(stage, *picture, 0xFFF5F5F5);
            w->present(*picture);
            dirty = force = false;
            if (options.firstFrameOnly) break;
        }
        // Sleep until input, a worker's result, the next timer or the next tween frame; with
        // nothing pending the loop blocks and the process uses no CPU.
        auto waitMs = loop.msUntilNextWork();
        WindowEvent e;
        bool got = w->wait(waitMs ? std::optional<int>(static_cast<int>(*waitMs)) : std::nullopt, e);
        while (got) {
            loop.guarded([&] { handle(e); });
            got = w->poll(e);
        }
    }
    loop.setWakeHook({});
    stage.onFocusChange = nullptr;
    return 0;
}

} // namespace desktop
