#pragma once

#include <string>

#include "app/kit/MySprite.h"
#include "display/Clip.h"
#include "display/TextField.h"

namespace app {

/// The customer's profile: name, sex and city, saved together; the head photo and the password
/// change open from here.
class ClientInfoView : public MySprite {
public:
    ClientInfoView();
    void init() override;
    void clearFnOver() override { removeSelf(); }

    /// The chosen sex as the profile saves it ("男", "女" or ""), from a record's value ("1" or
    /// "男", "2" or "女").
    static std::string sexOf(const std::string& recordValue);
    static constexpr const char* SAVED_TEXT = "\r保存成功！";

    void saveInfo();

private:
    void chooseSex(const std::string& sex);

    display::SpritePtr page_;
    display::SpritePtr headMc_;
    display::TextFieldPtr nameTxt_;
    display::TextFieldPtr cityTxt_;
    display::DisplayObjectPtr btn4_;
    std::shared_ptr<display::Clip> sex1_;
    std::shared_ptr<display::Clip> sex2_;
    std::string sex_;
    std::string cityId_;
};

} // namespace app
