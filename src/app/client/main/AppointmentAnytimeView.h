#pragma once

#include <string>

#include "app/client/account/AddressMode.h"
#include "app/client/main/BookingDraft.h"
#include "app/client/main/project/ClientProjectDetView.h"
#include "app/kit/MySprite.h"
#include "app/records/Records.h"
#include "display/TextField.h"

namespace app {

/// The on-call request: a project with its duration and an address; the service finds the
/// technician, who then calls the customer. No time, no payment, no texts.
class AppointmentAnytimeView : public MySprite, public ProjectTaker, public AddressTaker {
public:
    static constexpr const char* NO_PROJECT_TEXT = "\r请选择项目！";
    static constexpr const char* NO_ADDRESS_TEXT = "\r请选择地址！";
    static constexpr const char* DONE_TEXT = "\r预约成功！请耐心等待美疗师与您联系！";
    static constexpr const char* REFUSED_TEXT = "\r预约失败，请重试！";

    explicit AppointmentAnytimeView(BookingDraftPtr draft);
    void init() override;
    void clearFnOver() override { removeSelf(); }

    void showPro(const nlohmann::json& project, const std::string& time, const std::string& price,
                 const std::string& id, const std::string& price2) override;
    void showAddress(const rec::Address& record) override;
    void showAddress(const Json& record) { showAddress(rec::Address::parse(record)); }

    const std::string& curPro() const { return curPro_; }
    const std::string& curMoney() const { return curMoney_; }
    const std::string& curAdd() const { return draft_->addressId; }

private:
    void send();

    display::SpritePtr page_;
    display::TextFieldPtr projectTxt_, addressTxt_;
    display::DisplayObjectPtr btn1_, btn2_, comBtn_;
    BookingDraftPtr draft_;
    /// The project handed over by the project detail (its option id and price).
    std::string curPro_, curMoney_;
};

} // namespace app
