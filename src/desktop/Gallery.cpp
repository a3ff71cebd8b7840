/*
 * Builds a demonstration page from packaged artwork: a list that is dragged under a mask, and
 * buttons and hearts that answer taps. The page is filled and wired before it is on a stage, so
 * the stage-wide listeners are attached when it is added. A press on the list starts a drag, moves
 * on the stage shift the list, and the release springs it back into range. The number of moves
 * since the press tells a tap from a drag.
 */
#include "desktop/Gallery.h"

#include "artwork/Artwork.h"
#include "display/Bitmap.h"
#include "display/Clip.h"
#include "display/Tween.h"

namespace desktop {

namespace {

/// The gallery page: binds its children once, then wires the list drag and the taps.
class GalleryPage final : public display::Sprite {
public:
    explicit GalleryPage(RunnerContext&) {}

    void build(double scale) {
        art_ = artwork::make("Gallery");
        addChild(art_);
        scaleX = scaleY = scale;
        info_ = art_->child<display::Sprite>("info");
        mask_ = art_->child<display::DisplayObject>("maskMc");
        title_ = art_->child<display::TextField>("titleBar.titleTxt");
        auto photo = artwork::library().picture("artwork/gallery/photo.png");
        const char* names[] = {"李美琳", "王静怡", "陈思雨", "张晓彤", "刘雅琪", "赵梦瑶"};
        for (int i = 0; i < GalleryApp::rowCount; ++i) {
            auto row = artwork::make("GalleryRow");
            row->name = "row" + std::to_string(i);
            // Read before the row is added, so each row starts where the list ends so far.
            row->y = info_->height();
            row->child<display::TextField>("nameTxt")->setText(names[i % 6]);
            row->child<display::TextField>("infoTxt")->setText("从业 " + std::to_string(3 + i % 5) + " 年 · 距离 " +
                                                               std::to_string(1 + i) + ".2km");
            row->child<display::TextField>("idTxt")->setText(std::to_string(i));
            auto bmp = std::make_shared<display::Bitmap>(photo);
            bmp->setWidth(80);
            // Keeps the photo's proportions: a 160 by 200 picture set to width 80 gets a scale of
            // 0.5 both ways and is 100 high.
            bmp->scaleY = bmp->scaleX;
            row->child<display::Sprite>("picMc")->addChild(bmp);
            row->child<display::Clip>("heartMc")->gotoAndStop(i % 3 == 0 ? 2 : 1);
            info_->addChild(row);
        }
        info_->y = mask_->y;
        wire();
    }

private:
    // The list's y at which its lower edge meets the mask's lower edge. With a mask at y 100 and
    // 600 high, a list of 900 gives -200; a list of 400 gives 300, which is below the mask's top
    // and means that all of it fits.
    double barLength() const { return mask_->y + mask_->height() - info_->height(); }

    void wire() {
        info_->addListener(display::EventType::press, [this](display::Event&) {
            // Reset before the early return, so taps are also recognised in a list too short to
            // drag.
            moves_ = 0;
            if (barLength() >= mask_->y) return; // everything fits: nothing to drag
            dragging_ = true;
            // A spring-back still running would move the list against the finger.
            display::Tweener::stop(info_.get());
            // Remembers where the list was gripped: list at 100 and pointer at 250 give -150, so a
            // pointer at 230 puts the list at 80.
            offset_ = info_->y - mouseY();
        });
        listenStage();
        art_->addListener(display::EventType::tap, [this](display::Event& e) {
            // Up to two moves are tolerated, as a finger rarely holds quite still.
            if (moves_ > 2) return; // a drag, not a tap
            auto* row = dynamic_cast<display::Sprite*>(e.target);
            if (row && row->parent() == info_.get()) {
                auto heart = row->child<display::Clip>("heartMc");
                heart->gotoAndStop(heart->currentState() == 1 ? 2 : 1);
            } else if (e.target->name == "okBtn") {
                title_->setText("已预约");
            } else if (e.target->name == "backBtn") {
                title_->setText("组件一览");
            }
        });
    }

    void listenStage() {
        added_ = listen(display::EventType::addedToStage, [this](display::Event&) {
            auto* s = stage();
            // Listening on the stage keeps the drag going when the pointer leaves the list.
            move_ = s->listen(display::EventType::move, [this](display::Event&) {
                ++moves_;
                if (dragging_) info_->y = mouseY() + offset_;
            });
            release_ = s->listen(display::EventType::release, [this](display::Event&) {
                if (!dragging_) return;
                dragging_ = false;
                // With limits of 100 and -200, a list let go at 150 glides to 100, one at -260 to
                // -200, and one in between stays.
                double top = mask_->y, bottom = barLength();
                if (info_->y > top)
                    display::Tweener::to(info_.get(), 0.3, {.y = top});
                else if (info_->y < bottom)
                    display::Tweener::to(info_.get(), 0.3, {.y = bottom});
            });
            // One-time setup: the stage listeners are not attached again if the page is added once
            // more.
            added_.reset();
        });
    }

    display::SpritePtr art_;
    display::SpritePtr info_;
    display::DisplayObjectPtr mask_;
    std::shared_ptr<display::TextField> title_;
    bool dragging_ = false;
    double offset_ = 0;
    int moves_ = 0;
    display::Subscription added_;
    display::Subscription move_;
    display::Subscription release_;
};

} // namespace

display::DisplayObjectPtr GalleryApp::makeRoot(RunnerContext& ctx) {
    auto page = std::make_shared<GalleryPage>(ctx);
    page->name = "gallery";
    // The artwork is laid out 640 units wide, so a stage 540 pixels wide gives a scale of 0.84375.
    page->build(ctx.stage.stageWidth() / 640.0);
    return page;
}

} // namespace desktop
