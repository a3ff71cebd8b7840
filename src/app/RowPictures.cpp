/*
 * Fills list rows with pictures through a chain of single loads: each load's outcome, good or bad,
 * moves the position on and starts the next. A generation number ties every callback to the run
 * that began it, so a stopped or restarted run cannot touch the new rows.
 */
#include "app/RowPictures.h"

#include "app/manager/PicEvent.h"
#include "app/manager/PicLoader.h"

namespace app {

void RowPictures::start(std::vector<display::SpritePtr> rows, std::vector<std::string> paths, std::string holder,
                        double width) {
    stop();
    rows_.assign(rows.begin(), rows.end());
    paths_ = std::move(paths);
    holder_ = std::move(holder);
    width_ = width;
    position_ = 0;
    running_ = true;
    next();
}

void RowPictures::stop() {
    // Callbacks compare this number with the one they captured, so an outcome that still arrives
    // from the old loader is ignored.
    ++generation_;
    running_ = false;
    if (loader_) loader_->close();
    loader_.reset();
}

void RowPictures::next() {
    while (position_ < paths_.size() && paths_[position_].empty()) ++position_;
    if (position_ >= paths_.size()) {
        running_ = false;
        loader_.reset();
        return;
    }
    loader_ = std::make_shared<PicLoader>();
    // Needs the object to be owned by a shared_ptr; otherwise the lock in the handler fails and
    // the chain ends after one picture.
    std::weak_ptr<RowPictures> weak = weak_from_this();
    const unsigned generation = generation_;
    const size_t index = position_;
    auto handle = [weak, generation, index](display::Event& e) {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return; // rebuilt meanwhile
        auto& pe = static_cast<PicEvent&>(e);
        if (pe.type == PicEvent::LOADED && index < self->rows_.size()) {
            if (auto row = self->rows_[index].lock()) {
                if (auto holder = row->childOrNull<display::Sprite>(self->holder_)) {
                    auto pic = pe.result;
                    if (self->width_ > 0 && pic->width() > 0) {
                        // A 480 wide picture for a width of 120 gets 0.25 on both axes, keeping
                        // its proportions.
                        const double s = self->width_ / pic->width();
                        pic->scaleX = pic->scaleY = s;
                    }
                    holder->removeChildren();
                    holder->addChild(pic);
                }
            }
        }
        self->position_ = index + 1;
        self->next();
    };
    for (const char* t : {PicEvent::LOADED, PicEvent::IO_ERROR, PicEvent::DELAY_ERROR}) loader_->listen(t, handle);
    loader_->picLoad(paths_[index]);
}

} // namespace app
