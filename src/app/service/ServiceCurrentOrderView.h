#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/kit/MySprite.h"
#include "app/kit/ScrollArea.h"
#include "app/login/KeyboardShift.h"
#include "app/records/Records.h"
#include "display/Sprite.h"
#include "display/TextField.h"

namespace app {

/// The order the server counts as the technician's current one: its customer, project, time,
/// money, coupon and address; he starts it when he arrives and finishes it, with an additional
/// amount if there is one, when he is done.
class ServiceCurrentOrderView : public MySprite {
public:
    static constexpr const char* NOTHING_TEXT = "\r暂无需要处理的订单！";
    static constexpr const char* STARTED_TEXT = "\r订单已开始！";
    static constexpr const char* FINISHED_TEXT = "\r订单已完成！";

    ServiceCurrentOrderView();
    ~ServiceCurrentOrderView() override;

    void init() override;
    void addNext() override;
    void clearFnOver() override { removeSelf(); }

private:
    void load();
    void loaded(const Json& answer);
    void startOrder();
    void finishOrder();
    /// A toast that stays until tapped; its tap takes the page back to the home.
    void stickyToast(const std::string& text);

    display::SpritePtr page_;
    display::SpritePtr content_;
    std::unique_ptr<ScrollArea> scroll_;
    display::TextFieldPtr money2Txt_;
    display::TextFieldPtr remarkTxt_;
    display::DisplayObjectPtr btn1_;
    display::DisplayObjectPtr btn2_;
    std::optional<rec::Order> order_;
    KeyboardShift keyboard_;
    display::Subscription toastTap_;
};

} // namespace app
