#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/client/main/BookingDraft.h"
#include "app/kit/MySprite.h"
#include "app/kit/PictureStrip.h"
#include "app/kit/RowList.h"
#include "app/records/Records.h"

namespace app {

class ScrollArea;

/// The projects of one kind (`proId`) or of one technician (`serId`, the booking that began
/// with a technician), one row each; a row opens the project detail.
class OrderProjectSecondView : public MySprite {
public:
    /// The square a row's picture covers.
    static constexpr double PICTURE_SIZE = 100;

    OrderProjectSecondView(BookingDraftPtr draft, std::string proId, std::string serId,
                           std::string proName = "项目列表");
    ~OrderProjectSecondView() override;

    void init() override;
    void clearFnOver() override { removeSelf(); }

    /// The answers of projectkk_pageQueryByKindId and projectkk_findProjectByTechnicianId.
    void kindProjectsCom(const Json& answer);
    void technicianProjectsCom(const Json& answer);

    /// A technician's projects in the order they are listed: by their kind's order, then by
    /// their own, both as numbers (a missing kind or order counts as 0); equal ones keep the
    /// answer's order.
    static std::vector<rec::Project> technicianOrder(const Json& rows);

    static constexpr const char* EMPTY_TEXT = "暂无项目";

    const std::vector<display::SpritePtr>& rows() const { return list_->rows(); }

private:
    void build(std::vector<rec::Project> records);
    void load();

    BookingDraftPtr draft_;
    std::string proId_, serId_, proName_;
    display::SpritePtr page_;
    std::unique_ptr<ScrollArea> scroll_;
    std::unique_ptr<RowList<rec::Project>> list_;
    std::vector<std::string> headArr_;
    PictureStrip pictures_{*this};
};

} // namespace app
