#pragma once

#include <memory>
#include <string>

#include "app/client/main/BookingDraft.h"
#include "app/client/main/SchedulePlan.h"
#include "app/client/main/SlotTable.h"
#include "app/kit/MySprite.h"
#include "app/records/Records.h"
#include "display/Clip.h"
#include "display/TextField.h"

namespace app {

class ScrollArea;

/// One technician: photo, name, hearts, distance, orders taken, introduction and the favourite
/// mark, with the technician's projects and ratings. In a booking by technician it also shows
/// the four-day schedule, where the customer picks a start before choosing a project; in a
/// booking by project the main button goes on to the appointment.
class ClientServiceDetView : public MySprite {
public:
    static constexpr const char* CHOOSE_TIME_TEXT = "\r请先选择时间！";
    /// The photo's width in a booking by technician and in one by project.
    static constexpr double PHOTO_SMALL = 100;
    static constexpr double PHOTO_LARGE = 160;

    ClientServiceDetView(BookingDraftPtr draft, std::string serId, int proTime = 60);
    ~ClientServiceDetView() override;

    void init() override;
    void backClick() override;
    void clearFnOver() override { removeSelf(); }

    /// The answers of the loading chain.
    void technicianCom(const Json& answer);

    /// The chosen start, "" until a cell is tapped.
    const std::string& myTime() const { return slots_.chosen(); }
    /// The day whose plan is being loaded (5 when all four are in).
    int curDayPage() const { return plan_.curDayPage(); }
    SlotTable& slots() { return slots_; }
    ScrollArea& scroll() { return *scroll_; }
    const BookingDraft& draft() const { return *draft_; }

private:
    void askCollected();
    void onTap(display::Event& e);
    void mainButton();
    void favourite();

    bool byTechnician() const { return draft_->byTechnician(); }

    BookingDraftPtr draft_;
    std::string serId_;
    int proTime_;
    rec::Technician record_;
    display::SpritePtr page_;
    display::SpritePtr info_;
    display::SpritePtr timeMc_;
    display::SpritePtr picMc_;
    display::DisplayObjectPtr proMc_, recordBtn_;
    display::ClipPtr favBtn_;
    display::DisplayObjectPtr btn2_, btn22_;
    std::unique_ptr<ScrollArea> scroll_;
    SlotTable slots_;
    SchedulePlan plan_{*this, slots_};
    RequestHandle profile_;
};

} // namespace app
