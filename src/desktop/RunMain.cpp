/*
 * Parses the command line, chooses the app and takes one of two routes: a window, or a headless
 * session on a manual clock that can play a script and write a picture. The app is created before
 * parsing because it adds options of its own. Code 2 means arguments refused after parsing and 1 a
 * failure while running; parse errors get the code CLI11 chooses.
 */
#include "artwork/Artwork.h"
#include "desktop/App.h"
#include "desktop/Driver.h"
#include "desktop/Gallery.h"
#include "desktop/Session.h"
#include "desktop/WindowRunner.h"

#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <regex>

namespace desktop {

namespace {

// The whole text must fit the form, so "540x960px" is refused and w and h stay as they were. At
// most five digits a side keeps stoi within the range of int. "00x960" fits the form but fails the
// final test for zero.
bool parseSize(const std::string& text, int& w, int& h) {
    std::smatch m;
    static const std::regex form(R"((\d{2,5})x(\d{2,5}))");
    if (!std::regex_match(text, m, form)) return false;
    w = std::stoi(m[1]);
    h = std::stoi(m[2]);
    return w > 0 && h > 0;
}

} // namespace

int runMain(int argc, char** argv, const AppFactory& makeApp) {
    CLI::App cli{"Orvessa: book beauty and massage treatments at home."};
    bool headless = false, gallery = false, firstFrameOnly = false;
    std::string size = "540x960", script, symbol, screenshot, assets, logLevel = "warn";
    long waitMs = 0;
    cli.add_flag("--headless", headless, "Run without a window, on a manual clock");
    cli.add_option("--size", size, "Window size in points, or the headless stage in pixels (WxH)")
        ->capture_default_str();
    cli.add_option("--script", script, "Headless: play a scenario file (one command a line)");
    cli.add_option("--symbol", symbol, "Headless: render one artwork symbol (with --screenshot)");
    cli.add_option("--screenshot", screenshot, "Headless: write the screen to this PNG at the end");
    cli.add_option("--wait", waitMs, "Headless: advance the clock this many ms before the screenshot");
    cli.add_flag("--gallery", gallery, "Show the symbol gallery instead of the app");
    cli.add_flag("--first-frame-only", firstFrameOnly, "Window: close once the first frame is shown (timing runs)");
    cli.add_option("--assets", assets, "Folder holding artwork/ and the packaged pictures");
    cli.add_option("--log-level", logLevel, "trace, debug, info, warn, error")->capture_default_str();
    std::unique_ptr<App> app;
    if (makeApp) app = makeApp();
    if (app) app->addOptions(cli);
    try {
        // CLI11 throws for --help as well; exit prints the fitting text and returns the code,
        // which is 0 for help.
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) { return cli.exit(e); }
    spdlog::set_level(spdlog::level::from_str(logLevel));
    if (!assets.empty()) artwork::setAssetDir(assets);
    int w = 0, h = 0;
    if (!parseSize(size, w, h)) {
        std::cerr << "orvessa: --size must look like 540x960, got '" << size << "'\n";
        return 2;
    }
    // Swapping the app only after parsing means that its own flags are still accepted next to
    // --gallery.
    if (gallery || !app) app = std::make_unique<GalleryApp>();

    if (!headless) {
        if (!script.empty() || !symbol.empty() || !screenshot.empty()) {
            std::cerr << "orvessa: --script, --symbol and --screenshot need --headless\n";
            return 2;
        }
        try {
            return runWindow(*app, {w, h, "Orvessa", firstFrameOnly});
        } catch (const std::exception& e) {
            std::cerr << "orvessa: " << e.what() << "\n";
            return 1;
        }
    }

    try {
        // Declared inside the block, so the session is destroyed before app, also when an
        // exception leaves it.
        Session session(w, h, true);
        if (!symbol.empty()) {
            if (screenshot.empty()) {
                std::cerr << "orvessa: --symbol needs --screenshot FILE\n";
                return 2;
            }
            session.showSymbol(symbol);
        } else {
            session.start(*app, true);
        }
        Driver driver(session);
        // A step of no length runs the work posted during start-up, so the script or the picture
        // meets a settled first instant.
        driver.wait(0);
        if (!script.empty()) {
            // A failed script has already printed its message; returning here also means that no
            // screenshot is written.
            if (int rc = playScript(session, script); rc != 0) return rc;
        }
        if (waitMs > 0) driver.wait(waitMs);
        if (!screenshot.empty())
            session.screenshot(screenshot);
        else
            session.renderer().renderStage(session.stage()); // the first frame, for timing runs
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "orvessa: " << e.what() << "\n";
        return 1;
    }
}

} // namespace desktop
