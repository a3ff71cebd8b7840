#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/client/main/SchedulePlan.h"
#include "app/client/main/SlotTable.h"
#include "app/kit/MySprite.h"
#include "app/records/Records.h"
#include "display/TextField.h"

namespace app {

class ScrollArea;

/// Moves a paid order that has not started to another start of its technician: his four days of
/// half-hour starts as a booking by technician shows them, except that the order's own time is
/// free to move into (the starts his other orders hold are taken, and so is the order's own
/// start), the start it has now, and "确认修改". The server checks the move as it checks a
/// booking; once it is made, the customer, the technician and the operator are told, and the
/// page that opened this one hears of it.
class RescheduleView : public MySprite {
public:
    static constexpr const char* TITLE = "修改预约时间";
    static constexpr const char* CHOOSE_TEXT = "\r请选择新的预约时间！";
    static constexpr const char* SAME_TEXT = "\r请选择与原时间不同的时间！";
    static constexpr const char* MOVED_TEXT = "\r预约时间已修改！";

    /// `order` is the order as the detail holds it; `onMoved` hears the moved order; `below` is
    /// the page shown again when this one leaves.
    RescheduleView(rec::Order order, std::function<void(const rec::Order&)> onMoved, std::weak_ptr<MySprite> below);
    ~RescheduleView() override;

    void init() override;
    void backClick() override;
    void clearFnOver() override { removeSelf(); }

    SlotTable& slots() { return slots_; }

private:
    void save();
    void movedCom(const Json& answer);
    void sendMovedTexts(const rec::Order& moved);
    void leave();
    std::string technician() const { return order_.technician ? order_.technician->id : std::string(); }

    rec::Order order_;
    std::function<void(const rec::Order&)> onMoved_;
    std::weak_ptr<MySprite> below_;
    int minutes_ = 60;

    display::SpritePtr page_, info_, timeMc_;
    display::DisplayObjectPtr okBtn_;
    display::TextFieldPtr curTxt_;
    std::unique_ptr<ScrollArea> scroll_;
    SlotTable slots_;
    SchedulePlan plan_{*this, slots_};
};

} // namespace app
