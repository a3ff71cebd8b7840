#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/kit/MySprite.h"
#include "display/Bitmap.h"
#include "display/Sprite.h"

namespace app {

/// Loads a list of pictures one at a time, in order, on its page's behalf, and hands each to
/// `place` (the opening pictures, the home banner, the pictures of list rows). A picture that
/// fails is tried again up to `tries` times; then it is skipped, or the whole strip ends when
/// `endOnGiveUp`. Empty paths are skipped. Starting again or stopping drops what is under way,
/// so a late picture never lands in a rebuilt list; the page's leaving drops it too.
///
///     strip_.start(urls, [this](std::size_t i, const display::BitmapPtr& b) { ... },
///                  [this](bool complete) { ... }, {.tries = 5});
struct PictureStripOptions {
    /// Tries of one picture before it is given up.
    int tries = 1;
    /// A picture given up ends the whole strip (instead of being skipped).
    bool endOnGiveUp = false;
    /// Counted by the loading cover.
    bool loading = true;
};

class PictureStrip {
public:
    using Options = PictureStripOptions;
    /// Receives picture `index` of the list.
    using Place = std::function<void(std::size_t index, const display::BitmapPtr& picture)>;
    /// Called once at the end: true when every path was tried, false when a picture gave up and
    /// ended the strip.
    using Done = std::function<void(bool complete)>;

    explicit PictureStrip(MySprite& owner) : owner_(owner) {}
    PictureStrip(const PictureStrip&) = delete;
    PictureStrip& operator=(const PictureStrip&) = delete;
    ~PictureStrip() { stop(); }

    void start(std::vector<std::string> paths, Place place, Done done = {}, Options options = {});
    void stop();
    bool running() const { return state_ && state_->running; }
    /// How many pictures were placed since the last start.
    int placed() const { return state_ ? state_->placed : 0; }

    /// Scales a picture to `width` across (its height follows).
    static void fitWidth(display::Bitmap& picture, double width);
    /// A holder `width` x `height` that the picture covers: scaled to fill both, centred,
    /// and cropped to the holder.
    static display::SpritePtr cover(const display::BitmapPtr& picture, double width, double height);
    /// A copy of the picture cut to the largest circle centred in it (a head in a round
    /// holder), its edge smoothed; outside the circle the copy is transparent.
    static display::BitmapPtr round(const display::Bitmap& picture);
    /// A holder `width` x `height` that shows the whole picture: scaled to fit inside both and
    /// centred, so nothing drawn on it is cut off.
    static display::SpritePtr contain(const display::BitmapPtr& picture, double width, double height);
    /// A `place` for list rows: picture i goes into `rows[i]`'s child `holder` (its earlier
    /// content removed), scaled to `width` across (0 = unscaled).
    static Place intoRows(std::vector<display::SpritePtr> rows, std::string holder, double width);

private:
    struct State {
        std::vector<std::string> paths;
        Place place;
        Done done;
        Options options;
        std::size_t position = 0;
        int failures = 0;
        int placed = 0;
        bool running = false;
        RequestHandle current;
    };
    void next(const std::shared_ptr<State>& state);
    void failed(const std::shared_ptr<State>& state);
    void end(const std::shared_ptr<State>& state, bool complete);

    MySprite& owner_;
    std::shared_ptr<State> state_;
};

} // namespace app
