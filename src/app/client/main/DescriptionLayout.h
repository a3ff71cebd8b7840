#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/manager/Records.h"
#include "display/Sprite.h"

namespace app {

class MySprite;

/// Lays a description (text and picture blocks of the description markup) out in a content
/// sprite, one block under the other: text blocks (artwork ProDetTxtMc) at once, picture blocks
/// (ProDetPicMc) when their picture arrives, so the blocks after a picture wait for it. A picture
/// that cannot be loaded is left out and the blocks after it still show.
///
///     description_.start(info_, 0, project.description,
///                        rec::kProjectDescriptionPictures, [this] { scroll_->layout(); });
class DescriptionLayout {
public:
    /// Text blocks: 35 units a line (plus 4), 20 units above and below.
    static constexpr double LINE_HEIGHT = 35;
    static constexpr double MARGIN = 20;

    explicit DescriptionLayout(MySprite& owner) : owner_(owner) {}
    DescriptionLayout(const DescriptionLayout&) = delete;
    DescriptionLayout& operator=(const DescriptionLayout&) = delete;

    /// Starts laying out `description` in `into` from y `top`; pictures come from `pictureFolder`
    /// (relative to the base address). `done` hears the end, after the last block. Starting again
    /// forgets a layout under way.
    void start(display::SpritePtr into, double top, std::string_view description, std::string_view pictureFolder,
               std::function<void()> done = {});
    /// Where the next block would go: the bottom of the blocks placed so far.
    double bottom() const { return bottom_; }
    bool running() const { return running_; }
    /// The blocks placed so far, in order.
    const std::vector<display::SpritePtr>& blocks() const { return placed_; }

private:
    void next(unsigned generation);
    void placeText(const std::string& text);
    void placePicture(const display::DisplayObjectPtr& picture);

    MySprite& owner_;
    display::SpritePtr into_;
    std::vector<rec::DescriptionBlock> blocks_;
    std::vector<display::SpritePtr> placed_;
    std::string folder_;
    std::function<void()> done_;
    std::size_t position_ = 0;
    double bottom_ = 0;
    unsigned generation_ = 0;
    bool running_ = false;
};

} // namespace app
