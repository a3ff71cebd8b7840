/*
 * Starts an app on a headless session and steers it through a driver. Each constructor builds the
 * session before the driver that refers to it, and start() puts up the root and then runs a turn.
 * Errors the loop still holds at the end surface in the destructor.
 */
#include "Harness.h"

#include <gtest/gtest.h>

namespace support {

namespace {
struct FunctionApp final : desktop::App {
    Harness::RootMaker make;
    explicit FunctionApp(Harness::RootMaker m) : make(std::move(m)) {}
    display::DisplayObjectPtr makeRoot(desktop::RunnerContext& ctx) override { return make(ctx); }
};
} // namespace

Harness::Harness(int width, int height)
    : session_(std::make_unique<desktop::Session>(width, height, true)), driver_(*session_) {}

Harness::Harness(const RootMaker& makeRoot, int width, int height) : Harness(width, height) { start(makeRoot); }

Harness::Harness(desktop::App& app, int width, int height) : Harness(width, height) { start(app); }

Harness::~Harness() {
    // An exception leaving a destructor would terminate the whole test program, so it is turned
    // into a failure of the running test.
    try {
        driver_.checkLoop();
    } catch (const std::exception& e) { ADD_FAILURE() << e.what(); }
}

display::DisplayObjectPtr Harness::start(const RootMaker& makeRoot) {
    ownApp_ = std::make_unique<FunctionApp>(makeRoot);
    return start(*ownApp_);
}

display::DisplayObjectPtr Harness::start(desktop::App& app) {
    auto root = session_->start(app, true);
    driver_.wait(0);
    return root;
}

void Harness::keyboard(bool open, double height) {
    loop().guarded([&] { stage().softKeyboard(open, height); });
    driver_.wait(0);
}

display::PicturePtr Harness::frame() {
    stage().placeKeyFocusMark();
    return session_->renderer().renderStage(stage(), 0xFFF5F5F5);
}

} // namespace support
