/*
 * Turns a description into a column of text and picture blocks. start resets the state and enters
 * next, which places text blocks in a loop and leaves it at a picture; the picture's callback then
 * enters next again for the blocks that remain. Both place methods read bottom_ for their y and
 * move it down by the height they used.
 */
#include "app/client/main/DescriptionLayout.h"

#include <spdlog/spdlog.h>

#include "app/kit/MySprite.h"
#include "artwork/Artwork.h"
#include "display/Bitmap.h"
#include "display/TextField.h"

namespace app {

void DescriptionLayout::start(display::SpritePtr into, double top, std::string_view description,
                              std::string_view pictureFolder, std::function<void()> done) {
    into_ = std::move(into);
    blocks_ = rec::parseDescription(description);
    placed_.clear();
    folder_ = std::string(pictureFolder);
    done_ = std::move(done);
    position_ = 0;
    bottom_ = top;
    running_ = true;
    next(++generation_);
}

void DescriptionLayout::next(unsigned generation) {
    while (generation == generation_ && position_ < blocks_.size()) {
        // position_ moves on before the picture is requested, so the next call resumes at the
        // following block whether the picture arrived or failed.
        const auto& block = blocks_[position_++];
        if (block.kind == rec::DescriptionBlock::Kind::text) {
            placeText(block.value);
            continue;
        }
        // The blocks after a picture wait for it; a picture that cannot be had is left out.
        const std::string name = block.value;
        owner_.picLoad(
            folder_ + name,
            [this, generation](const display::BitmapPtr& picture) {
                // An answer that belongs to an earlier start carries an older number and must not
                // add its picture to the new layout.
                if (generation != generation_) return;
                placePicture(picture);
                next(generation);
            },
            [this, generation, name] {
                if (generation != generation_) return;
                spdlog::debug("description picture {} could not be loaded; it is left out", name);
                next(generation);
            });
        return;
    }
    // An empty description comes here straight from start, so done_ can run before start returns.
    if (generation != generation_ || !running_) return;
    running_ = false;
    if (done_) done_();
}

void DescriptionLayout::placeText(const std::string& text) {
    auto block = artwork::make("ProDetTxtMc");
    auto txt = block->child<display::TextField>("txt");
    txt->setText(text);
    // The text must be set first, as the height comes from its line count. Three lines give 3 * 35
    // + 4 = 109 units, so the background is 149 high and the next block starts 149 lower.
    const double textHeight = txt->numLines() * LINE_HEIGHT + 4;
    txt->y = MARGIN;
    txt->setBoxSize(txt->boxWidth(), textHeight);
    block->child<display::DisplayObject>("backMc")->setHeight(textHeight + 2 * MARGIN);
    block->y = bottom_;
    bottom_ += textHeight + 2 * MARGIN;
    into_->addChild(block);
    placed_.push_back(block);
}

void DescriptionLayout::placePicture(const display::DisplayObjectPtr& picture) {
    auto block = artwork::make("ProDetPicMc");
    auto holder = block->child<display::Sprite>("picMc");
    const double w = picture->width(), h = picture->height();
    // Centres the picture in a width of 640: one 500 wide sits at x 70, and one wider than 640
    // starts at 0 rather than at a negative x.
    picture->x = std::max(0.0, (640 - w) / 2);
    holder->y = MARGIN;
    holder->addChild(picture);
    block->child<display::DisplayObject>("backMc")->setHeight(h + 2 * MARGIN);
    block->y = bottom_;
    bottom_ += h + 2 * MARGIN;
    into_->addChild(block);
    placed_.push_back(block);
}

} // namespace app
