#pragma once

#include "desktop/App.h"
#include "display/EventLoop.h"
#include "display/Stage.h"
#include "render/Renderer.h"

#include <filesystem>
#include <memory>

namespace desktop {

/// A stage with its loop, hooks and the renderer: what a runner or a test drives. With
/// `manualClock` the loop runs on a ManualClock (headless runs and tests).
class Session {
public:
    Session(int width, int height, bool manualClock);
    ~Session();

    display::EventLoop& loop() { return loop_; }
    display::Stage& stage() { return *stage_; }
    ScriptHooks& hooks() { return hooks_; }
    render::Renderer& renderer() { return renderer_; }
    RunnerContext context(bool headless) { return {loop_, *stage_, hooks_, headless}; }

    /// Makes the app's root and puts it on the stage.
    display::DisplayObjectPtr start(App& app, bool headless);
    /// Shows one artwork symbol scaled to the stage width (640 design units across).
    void showSymbol(const std::string& symbol);
    /// Renders the stage to a PNG file (written whole or not at all); throws std::runtime_error.
    void screenshot(const std::filesystem::path& file, display::Color background = 0xFFF5F5F5);
    /// Design units to stage pixels: stage width / 640.
    double scale() const;

private:
    display::EventLoop loop_;
    std::shared_ptr<display::Stage> stage_;
    ScriptHooks hooks_;
    render::Renderer& renderer_;
    display::DisplayObjectPtr root_;
    App* app_ = nullptr;
};

} // namespace desktop
