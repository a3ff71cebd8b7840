#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/client/main/BookingDraft.h"
#include "app/kit/MySprite.h"
#include "app/kit/PictureStrip.h"
#include "app/kit/SwipeTracker.h"
#include "display/Bitmap.h"

namespace app {

class ScrollArea;

/// The home page, first page of the home tab: the current city with its picker, the banner the
/// customer swipes through and taps to open a link, the four entries (by project, by
/// technician, on call, lessons), and the booking started on behalf of the favourites. Each
/// booking begun here gets a draft of its own from the home tab.
class ClientMainView : public MySprite {
public:
    // ---- the favourite handed over by the favourites pages before "colSerStart" / "colProStart" ----
    static inline std::string collectSerId;
    static inline std::string collectProId;
    static inline std::string collectProName;
    /// Forgets the favourite handed over (a new run).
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
    /// Begins a booking of `mode` with its first page, `Page(draft, args...)`, over the home page.
    template <class Page, class... Args>
    void openBooking(BookingDraft::Mode mode, bool fromFavourites, const Args&... args);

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
