#pragma once

#include <memory>
#include <string>

#include "app/kit/MySprite.h"
#include "app/kit/PictureStrip.h"
#include "app/kit/RowList.h"
#include "app/records/Records.h"

namespace app {

/// A technician's three average ratings and his customers' comments. Without an id it shows
/// the logged-in technician's own (from his settings); with a therapist's id it is a customer
/// page of the tab that opened it.
class ServiceScoreView : public MySprite {
public:
    static constexpr const char* NO_COMMENTS_TEXT = "暂无评价";
    /// Height of one line of a comment.
    static constexpr double LINE_HEIGHT = 29;

    explicit ServiceScoreView(std::string technicianId = "");
    ~ServiceScoreView() override;

    void init() override;
    void clearFnOver() override { removeSelf(); }

    bool customerSide() const { return customerSide_; }

private:
    void load();
    void commentsLoaded(const Json& answer);
    void scoresLoaded(const Json& answer);
    void showScore(int aspect, std::optional<double> value);

    std::string technicianId_;
    bool customerSide_;
    display::SpritePtr page_;
    std::unique_ptr<ScrollArea> scroll_;
    std::unique_ptr<RowList<rec::Review>> list_;
    PictureStrip pictures_{*this};
};

} // namespace app
