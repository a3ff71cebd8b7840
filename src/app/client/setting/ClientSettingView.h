#pragma once

#include "app/kit/MySprite.h"
#include "display/Subscription.h"

namespace app {

/// The settings tab's first page: feedback, and a call to customer service after the person
/// confirmed it.
class ClientSettingView : public MySprite {
public:
    static constexpr const char* CALL_QUESTION = "是否拨打客服电话？";

    ClientSettingView();
    ~ClientSettingView() override;

    void init() override;

private:
    void askCall();
    void closeCall();

    display::SpritePtr page_;
    // Heard only while the call dialog is open.
    display::Subscription twoAttCan_, twoAttCom_;
};

} // namespace app
