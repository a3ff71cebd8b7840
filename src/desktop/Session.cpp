#include "desktop/Session.h"
#include "display/ManualClock.h"
#include "display/SteadyClock.h"

#include "artwork/Artwork.h"

#include <stdexcept>

namespace desktop {

namespace {
std::unique_ptr<display::Clock> makeClock(bool manual) {
    if (manual) return std::make_unique<display::ManualClock>();
    return std::make_unique<display::SteadyClock>();
}
} // namespace

Session::Session(int width, int height, bool manualClock)
    : loop_(makeClock(manualClock)),
      stage_(std::make_shared<display::Stage>(width, height)),
      renderer_(render::installBackends()) {}

Session::~Session() {
    // The app stops its workers first, then the tree comes down while the loop still exists:
    // removal listeners and destructors may cancel timers.
    if (app_) app_->stop();
    stage_->removeChildren();
    root_.reset();
}

display::DisplayObjectPtr Session::start(App& app, bool headless) {
    auto ctx = context(headless);
    // Set before makeRoot, so the destructor stops the app even if making the root throws.
    app_ = &app;
    root_ = app.makeRoot(ctx);
    if (!root_) throw std::runtime_error("the app made no root object");
    stage_->addChild(root_);
    return root_;
}

void Session::showSymbol(const std::string& symbol) {
    auto obj = artwork::make(symbol);
    obj->scaleX = obj->scaleY = scale();
    root_ = obj;
    stage_->addChild(obj);
}

void Session::screenshot(const std::filesystem::path& file, display::Color background) {
    stage_->placeKeyFocusMark();
    auto pic = renderer_.renderStage(*stage_, background);
    std::string error;
    if (!render::Renderer::writePng(*pic, file, error)) throw std::runtime_error(error);
}

// Read from the current stage width, so it changes after a resize: 1280 pixels give 2, 960 give
// 1.5. showSymbol applies it once.
double Session::scale() const { return stage_->stageWidth() / 640.0; }

} // namespace desktop
