#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/kit/MySprite.h"
#include "app/kit/PictureStrip.h"
#include "app/kit/SwipeTracker.h"
#include "display/Bitmap.h"

namespace app {

class ScrollArea;

/// The home page, first page of the home tab: the current city with its picker, the banner the
/// customer swipes through and taps to open a link, the four entries (by project, by
/// technician, on call, lessons), and the booking started on behalf of the favourites. Its
/// static members are the booking selection every booking page shares.
class ClientMainView : public MySprite {
public:
    // ---- the booking selection ----
    /// 0 = from a project, 1 = from a technician, 2 = on call.
    static inline unsigned AppointmentState = 0;
    /// 1 = started from the favourites (back from its first page raises "colEnd").
    static inline unsigned CollectState = 0;
    static inline bool AnytimeBol = false;
    static inline std::string curProId;
    static inline std::string curProName;
    static inline std::string curProTime;
    static inline std::string curProPrice;
    static inline std::string curProPic;
    static inline std::string curSerId;
    static inline std::string curSerName;
    static inline std::string curSerTel;
    static inline std::string curSerTime;
    static inline std::string collectSerId;
    static inline std::string collectProId;
    static inline std::string collectProName;
    /// Puts the booking selection back to its initial values (a new run).
    static void resetSelection();

    static constexpr double PAGE_WIDTH = 640;
    /// A banner picture that fails this many times in a row is given up.
    static constexpr int PICTURE_TRIES = 5;

    ClientMainView();
    ~ClientMainView() override;

    void init() override;
    void showPage() override;

    /// The answer of picture_findByType (type 1).
    void openUrlCom(const Json& answer);
    /// Asks for the banner again when the last request found no server.
    void retryBanner();

    void setCityText(const std::string& city);

    int bannerPosition() const { return bannerPos_; }
    int bannerCount() const { return static_cast<int>(urls_.size()); }
    int loadedCount() const { return pictures_.placed(); }
    ScrollArea& scroll() { return *scroll_; }

private:
    void askBanner();
    void placeBanner(std::size_t index, const display::BitmapPtr& picture);
    void onTap(display::Event& e);
    void stepBanner(int step);
    void showDots();
    void openCityPicker();
    /// Opens a booking or lesson page through the home tab; the home page hides when one opened.
    template <class Open>
    void openEntry(Open open);

    display::SpritePtr myPage_;
    display::SpritePtr info_;
    display::SpritePtr picMc_;
    display::SpritePtr pointMc_;
    display::DisplayObjectPtr cityTxt_;
    std::vector<display::DisplayObjectPtr> btns_;
    display::DisplayObjectPtr cityBtn_;
    std::unique_ptr<ScrollArea> scroll_;

    std::vector<std::string> urls_;
    std::vector<std::string> links_;
    int bannerPos_ = 0;
    bool bannerUnreachable_ = false;
    PictureStrip pictures_{*this};
    SwipeTracker swipe_;
};

} // namespace app
