#pragma once

#include <string>

#include "app/kit/MySprite.h"
#include "app/kit/Placeholder.h"
#include "app/records/Records.h"
#include "display/TextField.h"

namespace app {

/// What the new and the edit page share: the form artwork ClientNewAddressPage, its fields,
/// the city picker and the address text made from the fields.
class AddressFormView : public MySprite {
public:
    void clearFnOver() override { removeSelf(); }
    /// The address text of the city, district and detail fields.
    std::string addressText() const;

protected:
    /// Builds the form with its title, shows the controls of this page, and binds the city
    /// button (the page binds its own).
    void buildForm(const std::string& title, bool editing);
    /// The first failing check's toast, or "" when the fields may be saved.
    std::string checkFields(bool placeholders) const;
    /// Leaves for the list that opened this page, which shows again.
    void backToList();

    display::SpritePtr page_;
    display::TextFieldPtr nameTxt_, telTxt_, cityTxt_, dTxt_, addressTxt_;
    display::DisplayObjectPtr cityBtn_, btn1_, btn2_, btn3_;
};

/// Adds an address to the list that opened it, which reloads after a save.
class ClientNewAddressView : public AddressFormView {
public:
    static constexpr const char* NAME_HINT = "请输入姓名";
    static constexpr const char* TEL_HINT = "请输入手机号";
    static constexpr const char* DETAIL_HINT = "请输入详细地址";
    static constexpr display::Color HINT_COLOR = Placeholder::COLOR;

    ClientNewAddressView();
    void init() override;

private:
    void save();
    void hint(const display::TextFieldPtr& field, const char* text);
};

/// Edits or deletes one address of the management list.
class ClientChangeAddressView : public AddressFormView {
public:
    explicit ClientChangeAddressView(rec::Address record);
    void init() override;

private:
    void save();
    void remove();
    void done(const char* text);

    rec::Address record_;
};

} // namespace app
