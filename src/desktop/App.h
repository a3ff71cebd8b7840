#pragma once

#include "display/EventLoop.h"
#include "display/Stage.h"

#include <functional>
#include <memory>
#include <string>

namespace CLI {
class App;
}

namespace desktop {

/// What scripts and tests ask of the app beyond the display tree.
struct ScriptHooks {
    /// The toast's current text when it is showing, "" otherwise (`expect-toast`, Harness::toast).
    std::function<std::string()> toastText = [] { return std::string(); };
    /// Answers the platform's photo picker with this file from now on (`pick`); false when
    /// the app has no picker to answer.
    std::function<bool(const std::string& file)> pick = [](const std::string&) { return false; };
    /// A file dropped on the window: the photo picker takes it while it waits for a photo.
    std::function<void(const std::string& file)> drop = [](const std::string&) {};
};

/// Handed to the app when the runner makes its root.
struct RunnerContext {
    display::EventLoop& loop;
    display::Stage& stage;
    ScriptHooks& hooks;
    bool headless = false;
};

/// An application the runners can run. The lead's app implements this; the symbol gallery is
/// the built-in one.
///
///     struct OrvessaApp : desktop::App {
///         void addOptions(CLI::App& cli) override { cli.add_option("--server", server); }
///         display::DisplayObjectPtr makeRoot(desktop::RunnerContext& ctx) override {
///             ctx.stage.onBackKey = [] { orvessa::pushBackEvent("backTouched"); };
///             ctx.hooks.toastText = [] { return orvessa::toastText(); };
///             return std::make_shared<orvessa>();
///         }
///     };
class App {
public:
    virtual ~App() = default;
    /// Adds the app's own command-line flags before parsing.
    virtual void addOptions(CLI::App&) {}
    /// Makes the root object; the runner puts it on the stage at once (so addedToStage runs
    /// then). The stage is in screen pixels: the root scales itself (stage width / 640).
    virtual display::DisplayObjectPtr makeRoot(RunnerContext& ctx) = 0;
    /// Called once when the run ends, while the loop and the tree still exist: the app stops
    /// its worker threads here, so nothing is handed back to a loop that is gone.
    virtual void stop() {}
};

using AppFactory = std::function<std::unique_ptr<App>()>;

/// The whole `orvessa` program: parses the flags, then runs `makeApp()` (or, with --gallery or
/// an empty factory, the symbol gallery) in a window or headless. Returns the exit code.
int runMain(int argc, char** argv, const AppFactory& makeApp);

} // namespace desktop
