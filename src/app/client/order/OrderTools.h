#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/data/ICalendar.h"
#include "app/kit/MySprite.h"
#include "app/records/Records.h"
#include "display/TextField.h"
#include "platform/Receipts.h"

namespace app {

/// The order detail's tools beside what the order's state table offers: "加入日历" for a
/// booked order (a calendar file opened with the system), "修改预约时间" for a paid order that
/// has not started (RescheduleView), and a finished order's receipt. The detail hands it each
/// order record it shows.
class OrderTools {
public:
    static constexpr const char* CALENDAR_FAILED_TEXT = "\r日历文件保存失败！";
    static constexpr const char* RECEIPT_FAILED_TEXT = "\r收据生成失败！";

    /// Binds calBtn, moveBtn and receiptBtn inside `info`; `page` is the order detail, which
    /// `reload` reads the order again for (after a move).
    OrderTools(MySprite& page, display::Sprite& info, std::function<void()> reload);

    /// Shows the tools `order` allows. True when the move's row shows below the state's actions.
    bool show(const rec::Order& order);
    /// Hides every tool (a cancelled order).
    void hide();

    /// The calendar event of an order, nothing for one without its start.
    static std::optional<ical::Event> calendarEvent(const rec::Order& order, std::int64_t stampUtc);
    /// Where an order's calendar file and its receipt go inside the storage folder.
    static std::string calendarFile(const rec::Order& order);
    static std::string receiptFile(const rec::Order& order);
    /// A finished order's receipt as written at `now`.
    static platform::Receipt receipt(const rec::Order& order, const LocalTime& now);

private:
    void addToCalendar();
    void openReschedule();
    void openReceipt();

    MySprite& page_;
    std::function<void()> reload_;
    rec::Order order_;
    display::DisplayObjectPtr calBtn_, moveBtn_, receiptBtn_;
    display::TextFieldPtr dateTxt_;
    double dateWidth_ = 0;
};

} // namespace app
