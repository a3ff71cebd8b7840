#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/client/main/BookingDraft.h"
#include "app/client/main/DescriptionLayout.h"
#include "app/client/main/TimeWheel.h"
#include "app/data/LocalTime.h"
#include "app/kit/MySprite.h"
#include "app/records/Records.h"
#include "display/Clip.h"
#include "display/TextField.h"

namespace app {

class ScrollArea;

/// What the on-call page offers the project detail: the chosen project and duration option
/// (the record, the minutes, the price, the option's id and the price again).
class ProjectTaker {
public:
    virtual ~ProjectTaker() = default;
    virtual void showPro(const nlohmann::json& project, const std::string& time, const std::string& price,
                         const std::string& id, const std::string& price2) = 0;
};

/// One treatment project: the header picture, the description, the durations with their prices,
/// the favourite mark and, in a booking by project, the day and start time picker. The main
/// button carries the booking on by its mode: to the technicians free then, to the
/// appointment, or back to the on-call page.
class ClientProjectDetView : public MySprite {
public:
    static constexpr const char* CHOOSE_TIME_TEXT = "选择服务时间 >";
    static constexpr const char* NO_DURATION_TEXT = "\r请先选择服务时长！";
    static constexpr const char* NO_TIME_TEXT = "\r请选择服务时间！";
    static constexpr double OPTION_STEP_X = 146;
    static constexpr double OPTION_STEP_Y = 76;
    static constexpr int OPTIONS_PER_ROW = 4;

    ClientProjectDetView(BookingDraftPtr draft, std::string proId, std::string proName);
    ~ClientProjectDetView() override;

    void init() override;
    void backClick() override;
    void clearFnOver() override { removeSelf(); }

    /// The answers of the loading chain.
    void projectCom(const Json& answer);
    void timesCom(const Json& answer);

    /// "3月8日 周日".
    static std::string dayLabel(const CivilDay& day);

    /// The picker's chosen day and time rows, and the leading time rows hidden as too soon.
    int curTime1 = 1;
    int curTime2 = 1;
    int tempTimeNum = 0;

    TimeWheel& dayWheel() { return day_; }
    TimeWheel& timeWheel() { return time_; }
    const std::vector<display::SpritePtr>& options() const { return options_; }
    const DescriptionLayout& description() const { return description_; }
    ScrollArea& scroll() { return *scroll_; }
    const BookingDraft& draft() const { return *draft_; }

private:
    void onTap(display::Event& e);
    void chooseOption(size_t k);
    void dayReleased();
    void timeReleased();
    void commit();
    void mainButton();
    void askCollected();
    void favourite();
    void placeDescription();

    BookingDraftPtr draft_;
    std::string proId_;
    rec::Project project_;
    display::SpritePtr page_;
    display::SpritePtr info_;
    display::SpritePtr headMc_;
    display::SpritePtr timesMc_;
    display::SpritePtr descMc_;
    display::ClipPtr favBtn_;
    display::TextFieldPtr priceTxt_;
    display::SpritePtr timeShowMc_;
    display::DisplayObjectPtr btn2_;
    display::SpritePtr selMc_;
    display::DisplayObjectPtr canBtn_, comBtn_;
    std::unique_ptr<ScrollArea> scroll_;
    std::vector<display::SpritePtr> options_;
    DescriptionLayout description_{*this};
    TimeWheel day_;
    TimeWheel time_;
    std::vector<CivilDay> days_;
    /// The committed start: the picker's day and row.
    std::optional<std::pair<CivilDay, int>> chosen_;
};

} // namespace app
