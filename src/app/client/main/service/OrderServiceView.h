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
class BaiduMapGetLocation;

/// The technicians near the customer: in a booking by project those free for the chosen
/// project, duration and start; in a booking by technician those of the current city. Two tabs
/// sort them by stars or by distance; a row opens the technician's detail. When nobody is found
/// a dialog offers to try another time or to call customer service.
class OrderServiceView : public MySprite {
public:
    static constexpr const char* NO_RESULT_TEXT = "Tibbun没有为您找到合适的美疗师，换个时间尝试一下？";
    static constexpr const char* NO_LOCATION_TEXT = "请打开定位服务！";

    /// `projectId` is "" in a booking by technician.
    OrderServiceView(BookingDraftPtr draft, std::string projectId, int proTime);
    ~OrderServiceView() override;

    void init() override;
    void clearFnOver() override { removeSelf(); }

    /// The answers of the two searches.
    void projectSearchCom(const Json& answer);
    void citySearchCom(const Json& answer);

    /// Sorts technicians as tab `tab` lists them (1: stars, 2: distance); missing or null keys
    /// count as 0, and technicians equal in every key keep their order.
    static void sortRecords(std::vector<rec::Technician>& records, int tab);

    int curPage() const { return curPage_; }
    /// The rows in the order they are shown (top to bottom).
    std::vector<display::SpritePtr> shownRows() const;

private:
    void load();
    void build(std::vector<rec::Technician> list);
    void sortRows();
    void noResult();

    BookingDraftPtr draft_;
    std::string serId_;
    int proTime_;
    int curPage_ = 1;
    display::SpritePtr page_;
    display::DisplayObjectPtr tab1_, tab2_, tabMask_;
    std::unique_ptr<ScrollArea> scroll_;
    std::unique_ptr<RowList<rec::Technician>> list_;
    std::shared_ptr<BaiduMapGetLocation> location_;
    bool twoAttOpen_ = false;
    display::Subscription twoAttCom_, twoAttCan_;
    PictureStrip pictures_{*this};
};

} // namespace app
