#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/kit/MySprite.h"
#include "app/kit/PictureStrip.h"
#include "app/kit/SwipeTracker.h"
#include "display/Bitmap.h"

namespace app {

/// The first page of every run: the opening pictures as a swipeable guide on the very first run
/// and as a two-second splash on later runs, then the hand-over to the customer shell. It also
/// keeps the first-run mark in data/open.xml and renders the share thumbnail
/// shareFloder/share.jpg at every start.
class OpeningView : public MySprite {
public:
    static constexpr const char* OPEN_FILE = "data/open.xml";
    static constexpr const char* OPEN_INITIAL = "<open><mark>1</mark></open>";
    static constexpr const char* SHARE_SOURCE = "com/pics/share.jpg";
    static constexpr const char* SHARE_FILE = "shareFloder/share.jpg";
    static constexpr int SHARE_SIZE = 120;
    static constexpr int SHARE_QUALITY = 90;
    static constexpr std::int64_t SPLASH_MS = 2000;
    /// A picture that fails this many times in a row ends the pictures: the screen hands over.
    static constexpr int PICTURE_TRIES = 5;
    static constexpr double PAGE_WIDTH = 640;

    OpeningView();

    void init() override;
    void addNext() override;
    void clearFnOver() override;

    /// The answer of picture_findByType.
    void openUrlCom(const Json& answer);

    bool firstRun() const { return firstRun_; }
    int guidePosition() const { return guidePos_; }
    int loadedCount() const { return pictures_.placed(); }
    const display::SpritePtr& strip() const { return strip_; }

    /// Reads the first-run mark and writes it back as 0; true when this is the first run. A
    /// missing or damaged file counts as the initial content.
    static bool takeFirstRunMark();
    /// Installs the opening screen as the first page of the run.
    static void install();

private:
    void place(const display::BitmapPtr& picture);
    void picturesDone(bool asFirstRun);
    void leaveAfterSplash();
    void stepGuide(int step);
    void makeShareThumbnail();

    bool firstRun_ = false;
    int guidePos_ = 0;
    bool done_ = false;
    display::SpritePtr strip_;
    PictureStrip pictures_{*this};
    SwipeTracker swipe_;
    display::TimerId splashTimer_ = 0;
};

} // namespace app
