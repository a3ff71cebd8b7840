#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/client/main/BookingDraft.h"
#include "app/kit/MySprite.h"
#include "app/kit/PictureStrip.h"
#include "app/records/Records.h"

namespace app {

class ScrollArea;

/// The project kinds of the current city as picture tiles in two columns; a tile opens the
/// kind's projects. Serves bookings by project and on call.
class OrderProjectFirstView : public MySprite {
public:
    /// The right column stands this far right of the left one.
    static constexpr double COLUMN_STEP = 300;

    explicit OrderProjectFirstView(BookingDraftPtr draft);
    ~OrderProjectFirstView() override;

    void init() override;
    void clearFnOver() override { removeSelf(); }

    /// The answer of kind_pageQuery.
    void kindUrlCom(const Json& answer);

    const std::vector<display::SpritePtr>& tiles() const { return tiles_; }
    ScrollArea& scroll() { return *scroll_; }

private:
    void onTap(display::Event& e);

    BookingDraftPtr draft_;
    display::SpritePtr page_;
    std::unique_ptr<ScrollArea> scroll_;
    std::vector<display::SpritePtr> tiles_;
    std::vector<rec::Kind> kinds_; // one per tile
    std::vector<std::string> headArr_;
    PictureStrip pictures_{*this};
};

} // namespace app
