#pragma once

#include <memory>
#include <vector>

#include "app/client/account/AddressMode.h"
#include "app/kit/MySprite.h"
#include "app/kit/RowList.h"
#include "app/records/Records.h"

namespace app {

class ScrollArea;

/// The customer's addresses. In management (mode 1) a row opens its edit page; in choice
/// (mode 2) a row goes back and hands its record to the booking page beneath.
class ClientAddressListView : public MySprite {
public:
    explicit ClientAddressListView(int mode);
    ~ClientAddressListView() override;

    void init() override;
    void clearFnOver() override { removeSelf(); }

    /// (Re)loads the list; the answer goes to addressCom.
    void addressDet();
    void addressCom(const Json& answer);

    int mode() const { return mode_; }
    static constexpr const char* EMPTY_TEXT = "暂无地址";

    const std::vector<rec::Address>& records() const { return list_->records(); }
    ScrollArea& scroll() { return *scroll_; }

private:
    void chosen(const rec::Address& record);

    int mode_;
    display::SpritePtr page_;
    std::unique_ptr<ScrollArea> scroll_;
    std::unique_ptr<RowList<rec::Address>> list_;
};

} // namespace app
