/*
 * Runs the opening screen from launch until the shell takes over, with scripted picture answers
 * and a simulated clock. Each test scripts the picture list and the image files, sets or leaves
 * out the mark file, and then calls start, which launches the app and steps it until the pictures
 * have arrived. The mark file decides the path: a first run shows a guide that the user swipes
 * through, a later run shows a splash that ends by itself. Scripts and the mark must be in place
 * before start, since the screen reads them while it loads.
 */
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/OpeningView.h"
#include "app/client/Cmain.h"
#include "app/manager/Api.h"
#include "platform/Files.h"
#include "platform/JpegEncoder.h"
#include "platform/StbImage.h"

using namespace app;
using Json = nlohmann::json;

namespace {

platform::Bytes jpegOf(int w, int h, std::uint32_t colour = 0xFF336699) {
    return *platform::encodeJpeg(*display::Picture::make(w, h, colour), 80);
}

// An isStatic of 0 puts a picture in the first-run guide and 1 makes it a splash. The id is the
// same for all of them, so nothing in these tests can rest on it.
Json picture(const std::string& url, int isStatic) { return {{"url", url}, {"isStatic", isStatic}, {"id", "1"}}; }

class Opening : public apptest::AppFixture {
protected:
    // The call to scriptDefaults is made here because, while the base class is being constructed,
    // a virtual call cannot yet reach this class's override.
    Opening() {
        OpeningView::install();
        scriptDefaults();
    }

    void answerPictures(const Json& pictures) {
        // The opening screen asks with type 0 and the shell asks the same service with type 1 for
        // its banner. The match on type keeps the two answers apart.
        http->on(api::picture_findByType, [](const auto& r) { return r.var("type") == "0"; })
            .json({{"message", "1"}, {"pictures", pictures}});
    }
    void servePictures(std::initializer_list<const char*> names) {
        // The records carry urls such as images/g1.jpg, while the scripts are keyed by the shorter
        // file name.
        for (auto* n : names) http->on(n).body(jpegOf(640, 1136));
    }
    void writeMark(const std::string& xml) { storage->writeFile(OpeningView::OPEN_FILE, xml); }
    std::string openFile() {
        auto b = storage->readFile(OpeningView::OPEN_FILE);
        return b ? std::string(b->begin(), b->end()) : "(missing)";
    }
    /// Starts and lets the pictures arrive, one request after the other.
    void scriptDefaults() override {
        // The shell it hands over to asks for its cities and banner, and locates.
        http->on(api::city_findAll).json({{"message", "1"}, {"cityList", Json::array()}});
        http->on(api::picture_findByType, [](const auto& r) { return r.var("type") == "1"; })
            .json({{"message", "1"}, {"pictures", Json::array()}});
        http->on("v1").silence();
    }
    // Pictures are requested one after another, so a single settle is not enough. Twenty rounds of
    // settle and one millisecond let the chain finish while using up just 20 ms of the clock, far
    // less than the two-second splash wait. The result is null if the first page is not the
    // opening screen.
    std::shared_ptr<OpeningView> start() {
        startApp();
        for (int i = 0; i < 20; ++i) {
            settle();
            advance(1);
        }
        return std::dynamic_pointer_cast<OpeningView>(AllPages::myAllSp->childAt(0));
    }
    // The shell counts as open as soon as it is set in myCView, which is before its slide has
    // ended.
    bool shellOpened() const { return static_cast<bool>(AllPages::myCView); }
    void swipe(double dx) { drag({320, 600}, dx, 0, 4); }
};

TEST_F(Opening, FirstRunGuideFollowsTheSwipeRules) {
    answerPictures(Json::array({picture("images/g1.jpg", 0), picture("images/splash.jpg", 1),
                                picture("images/g2.jpg", 0), picture("images/g3.jpg", 0)}));
    servePictures({"g1.jpg", "g2.jpg", "g3.jpg", "splash.jpg"});
    auto page = start();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->firstRun());
    // The mark is already rewritten while the guide is still on view, so a user who quits halfway
    // is not given the guide again.
    EXPECT_EQ(openFile(), "<open><mark>0</mark></open>");
    EXPECT_EQ(page->loadedCount(), 3) << "the splash picture is not part of the guide";
    EXPECT_TRUE(http->requestsFor("splash.jpg").empty());
    // This is a way of leaving and not a count of pictures: two pictures also give 2. With outNum
    // 2 a page slides out to the left.
    EXPECT_EQ(page->outNum, 2u);
    auto strip = page->strip();
    EXPECT_EQ(strip->childAt(1)->x, 640);
    EXPECT_EQ(strip->childAt(2)->x, 1280);

    // A right swipe on page one stays; swipes of 50 units or less move nothing.
    struct Step {
        double dx;
        int position;
    };
    // Each step starts where the one before it ended. From 0, a swipe of 200 has no page to go
    // back to and -50 is just too short; -51 gives 1, 50 changes nothing, -200 gives 2, 120 goes
    // back to 1 and -60 ends on 2, where the strip stands at -1280.
    const Step steps[] = {{200, 0}, {-50, 0}, {-51, 1}, {50, 1}, {-200, 2}, {120, 1}, {-60, 2}};
    for (const auto& s : steps) {
        swipe(s.dx);
        advance(500);
        EXPECT_EQ(page->guidePosition(), s.position) << "swipe " << s.dx;
        EXPECT_DOUBLE_EQ(strip->x, -640.0 * s.position) << "swipe " << s.dx;
    }
    advance(5000);
    EXPECT_FALSE(shellOpened()) << "the guide waits for the user";
    back();
    EXPECT_FALSE(page->hasLeft()) << "the back key does nothing here";

    // A left swipe on the last page leaves: the shell slides in while the guide slides out.
    swipe(-200);
    EXPECT_TRUE(page->hasLeft());
    EXPECT_TRUE(shellOpened());
    advance(500);
    EXPECT_EQ(page->parent(), nullptr) << "the opening screen is destroyed";
}

TEST_F(Opening, APressDuringASlideStopsTheStrip) {
    answerPictures(Json::array({picture("images/g1.jpg", 0), picture("images/g2.jpg", 0)}));
    servePictures({"g1.jpg", "g2.jpg"});
    auto page = start();
    auto strip = page->strip();
    swipe(-200);
    // The slide to -640 is under way but not finished, so a press now must catch the strip
    // strictly between 0 and -640.
    advance(100);
    press(320, 600);
    const double stopped = strip->x;
    EXPECT_GT(stopped, -640);
    EXPECT_LT(stopped, 0);
    advance(300);
    EXPECT_DOUBLE_EQ(strip->x, stopped) << "the strip does not follow or go on sliding";
    // The finger has not moved, so this release is no swipe. The guide position was already 1 from
    // the earlier swipe, and the strip resumes towards that page.
    release(320, 600);
    advance(500);
    EXPECT_DOUBLE_EQ(strip->x, -640) << "the release slides to the page of the guide position";
}

TEST_F(Opening, EmptyUrlsAreSkippedWhereverTheyStand) {
    // Six records hold two real pictures. The empty ones must leave no gap, so the second picture
    // stands at 640, and the two at the end must not hide that the list is finished.
    answerPictures(Json::array({picture("", 0), picture("images/g1.jpg", 0), picture("", 0),
                                picture("images/g2.jpg", 0), picture("", 0), picture("", 0)}));
    servePictures({"g1.jpg", "g2.jpg"});
    auto page = start();
    EXPECT_EQ(page->loadedCount(), 2);
    EXPECT_EQ(page->strip()->childAt(1)->x, 640);
    EXPECT_EQ(page->outNum, 2u) << "the end of the list is reached with the last picture";
    swipe(-200);
    advance(500);
    swipe(-200);
    EXPECT_TRUE(shellOpened());
}

TEST_F(Opening, LaterRunsShowTheSplashForTwoSeconds) {
    // Written before start, this makes the run a later one: the guide picture g1 is left out and
    // the two splash pictures are loaded.
    writeMark("<open><mark>0</mark></open>");
    answerPictures(
        Json::array({picture("images/g1.jpg", 0), picture("images/s1.jpg", 1), picture("images/s2.jpg", 1)}));
    servePictures({"g1.jpg", "s1.jpg", "s2.jpg"});
    auto page = start();
    EXPECT_FALSE(page->firstRun());
    EXPECT_EQ(page->loadedCount(), 2);
    EXPECT_DOUBLE_EQ(page->strip()->x, 0) << "only the first is on view";
    swipe(-200);
    EXPECT_DOUBLE_EQ(page->strip()->x, 0) << "a splash is not a guide";
    // start has let about 20 ms pass, so 1950 more stays under two seconds even when counted from
    // the launch, and a further 50 goes past them even when counted from the last picture.
    advance(1950);
    EXPECT_FALSE(shellOpened());
    advance(50);
    EXPECT_TRUE(shellOpened());
    EXPECT_EQ(openFile(), "<open><mark>0</mark></open>");
}

TEST_F(Opening, HandsOverWhenThereIsNothingToShow) {
    struct Case {
        const char* what;
        std::function<void(support::ScriptedHttp&)> script;
    };
    const Case cases[] = {
        {"server down", [](auto& h) { h.on(api::picture_findByType).fail(); }},
        {"server error", [](auto& h) { h.on(api::picture_findByType).status(500); }},
        {"no pictures field",
         [](auto& h) {
             h.on(api::picture_findByType).json({{"message", "1"}});
         }},
        {"no first-run picture",
         [](auto& h) {
             h.on(api::picture_findByType)
                 .json({{"message", "1"}, {"pictures", Json::array({picture("images/s.jpg", 1)})}});
             // The list holds no guide picture for a first run. The splash file is scripted to
             // fail as well, so asking for it would bring nothing to show either.
             h.on("s.jpg").status(404);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeStage();
        c.script(*http);
        auto page = start();
        ASSERT_TRUE(page);
        EXPECT_FALSE(shellOpened());
        advance(2000);
        EXPECT_TRUE(shellOpened()) << "hands over as on a later run";
        // The finished case is taken down before the next one. Its run has written the mark 0, so
        // without removing the file the following cases would start as later runs.
        stage->removeChildren();
        root.reset();
        storage->removeFile(OpeningView::OPEN_FILE);
    }
}

TEST_F(Opening, APictureThatKeepsFailingEndsTheWaitAfterFiveTries) {
    answerPictures(
        Json::array({picture("images/g1.jpg", 0), picture("images/bad.jpg", 0), picture("images/g3.jpg", 0)}));
    servePictures({"g1.jpg", "g3.jpg"});
    http->on("bad.jpg").status(404);
    auto page = start();
    // All five tries happen inside start, within its 20 ms, so no pause is kept between them.
    EXPECT_EQ(http->requestsFor("bad.jpg").size(), 5u) << "requested again at once, five times in all";
    // The third picture would be asked for after the second, so no request for it shows that the
    // loading stopped there. The shell still opens two seconds later although g1 did load.
    EXPECT_TRUE(http->requestsFor("g3.jpg").empty());
    advance(2000);
    EXPECT_TRUE(shellOpened());
}

TEST_F(Opening, OpenFileIsReadAndRewrittenBeforeAnyPicture) {
    struct Case {
        std::optional<std::string> before;
        bool first;
    };
    const Case cases[] = {
        {std::nullopt, true},           {"<open><mark>1</mark></open>", true},   {"<open><mark>0</mark></open>", false},
        {"<open><mark>1</mark>", true}, // cut short
        {"\xff\xfe garbage", true},     {"<other><mark>0</mark></other>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.value_or("(missing)"));
        // Every round leaves a file with the mark 0 behind, so the case without a file has to
        // delete it.
        if (c.before)
            writeMark(*c.before);
        else
            storage->removeFile(OpeningView::OPEN_FILE);
        // Called directly, with no app started. A readable open record with the mark 0 is the one
        // thing that means a later run; no file, another mark, broken text or another root element
        // all count as a first run. The file ends up the same in each case.
        EXPECT_EQ(OpeningView::takeFirstRunMark(), c.first);
        EXPECT_EQ(openFile(), "<open><mark>0</mark></open>");
    }
}

TEST_F(Opening, WritesTheShareThumbnail) {
    answerPictures(Json::array());
    start();
    auto bytes = storage->readFile(OpeningView::SHARE_FILE);
    ASSERT_TRUE(bytes);
    int w = 0, h = 0;
    // The decoder returns four bytes for each pixel in a buffer that the caller must hand back
    // through release, as is done at the end for both pictures.
    auto* rgba = platform::stb::loadRgba(bytes->data(), static_cast<int>(bytes->size()), w, h);
    ASSERT_NE(rgba, nullptr) << "a decodable JPEG";
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 120);
    // The top-left corner of the packaged picture, on white: compare with the source's corner.
    auto source = platform::readPackagedFile(ORVESSA_ASSET_DIR, OpeningView::SHARE_SOURCE);
    ASSERT_TRUE(source);
    int sw = 0, sh = 0;
    auto* src = platform::stb::loadRgba(source->data(), static_cast<int>(source->size()), sw, sh);
    ASSERT_NE(src, nullptr);
    // JPEG is lossy, so the colours may differ by up to 24 in each channel. The fourth byte,
    // alpha, is not compared.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgba[c], src[c], 24) << "channel " << c;
    // Pixel (60, 60) in both pictures: row times width plus column, times 4 bytes, which is 29040
    // in the thumbnail. The source uses its own width sw, as its rows may be longer than 120.
    const int mid = (60 * 120 + 60) * 4, srcMid = (60 * sw + 60) * 4;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgba[mid + c], src[srcMid + c], 24) << "channel " << c;
    platform::stb::release(rgba);
    platform::stb::release(src);
}

} // namespace

TEST_F(Opening, PicturesCoverTallAndWideScreensWithoutABand) {
    // A 640 x 1136 picture on a 9:16 screen, a 9:20 screen and a wider picture.
    struct Case {
        int w, h;
        int picW, picH;
    };
    // A screen 1080 wide has a scale of 1.6875, so 2400 pixels are about 1422 design units. A
    // picture 1136 high must grow by about 1.25 to cover that, which makes a 640 wide one about
    // 801 wide, with some 80 units to be cut off on each side.
    const Case cases[] = {{1080, 1920, 640, 1136}, {1080, 2400, 640, 1136}, {1080, 2400, 1280, 1136}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + " screen, " + std::to_string(c.picW) + " wide picture");
        makeStage(c.w, c.h);
        answerPictures(Json::array({picture("images/g1.jpg", 0), picture("images/g2.jpg", 0)}));
        for (auto* n : {"g1.jpg", "g2.jpg"})
            http->on(n).body(*platform::encodeJpeg(*display::Picture::make(c.picW, c.picH, 0xFF336699), 80));
        auto page = start();
        ASSERT_TRUE(page);
        ASSERT_EQ(page->loadedCount(), 2);
        auto first = page->strip()->childAt(0);
        const double screenH = Globe::SCREEN_HEIGHT;
        // What shows of the first picture is the whole screen, nothing more and nothing less.
        auto area = h().driver().visibleArea(*first);
        ASSERT_TRUE(area);
        EXPECT_NEAR(area->width, c.w, 1);
        EXPECT_NEAR(area->height, screenH * Globe::SCALE_NUM, 1) << "no band under the picture";
        auto pic = std::static_pointer_cast<display::Sprite>(first)->childAt(0);
        EXPECT_GE(pic->height(), screenH - 0.5) << "scaled up to the screen's height";
        EXPECT_NEAR(pic->x + pic->width() / 2, 320, 0.5) << "centred";
        // The second picture's overflow stays out of the first page.
        EXPECT_DOUBLE_EQ(page->strip()->childAt(1)->x, 640);
        stage->removeChildren();
        root.reset();
        storage->removeFile(OpeningView::OPEN_FILE);
    }
}
