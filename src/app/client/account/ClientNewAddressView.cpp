/*
 * Runs one address form as two pages: adding, with hints in the fields, and editing, filled from a
 * record. Both call buildForm first, because it finds the fields that the rest of init uses.
 * Saving checks the fields, joins city, district and detail into one text and sends it; a refusal
 * shows its cause and leaves the form open. After success the new page sends ADDRESS_REFRESH,
 * while the edit page calls the list directly, and both then go back.
 */
#include "app/client/account/ClientNewAddressView.h"

#include "app/AllPages.h"
#include "app/client/account/AddressMode.h"
#include "app/client/account/AddressText.h"
#include "app/client/account/ClientAddressListView.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/ScrollArea.h"
#include "app/kit/SelListView.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/orvessa.h"
#include "app/records/Records.h"
#include "artwork/Artwork.h"
#include "display/Utf8.h"

namespace app {

namespace {

constexpr const char* NAME_TEXT = "\r请输入姓名！";
constexpr const char* TEL_TEXT = "\r请输入电话！";
constexpr const char* MOBILE_TEXT = "\r请输入正确的手机号！";
constexpr const char* ADDRESS_TEXT = "\r请输入地址！";
constexpr const char* CITY_TEXT = "\r请输入城市！";
constexpr const char* DETAIL_TEXT = "\r请输入详细地址！";

// Counts characters rather than bytes: a Chinese character is one here but three bytes in UTF-8.
std::size_t chars(const std::string& s) { return display::utf8::length(s); }

} // namespace

// ---- the shared form ----

void AddressFormView::buildForm(const std::string& title, bool editing) {
    page_ = addChild(artwork::make("ClientNewAddressPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, title);
    nameTxt_ = page_->child<display::TextField>("nameTxt");
    telTxt_ = page_->child<display::TextField>("telTxt");
    cityTxt_ = page_->child<display::TextField>("cityTxt");
    dTxt_ = page_->child<display::TextField>("dTxt");
    addressTxt_ = page_->child<display::TextField>("addressTxt");
    cityBtn_ = page_->child<display::DisplayObject>("cityBtn");
    btn1_ = page_->child<display::DisplayObject>("btn1");
    btn2_ = page_->child<display::DisplayObject>("btn2");
    btn3_ = page_->child<display::DisplayObject>("btn3");
    // The add page shows btn1_ alone; the edit page shows btn2_ to save and btn3_ to delete.
    btn1_->visible = !editing;
    btn2_->visible = editing;
    btn3_->visible = editing;
    bindTap(cityBtn_, [this] {
        // Only the label is kept, because the address is sent as text without a city id.
        SelListView::choose(*this, Globe::CITY_ARR, Globe::CITY_ID_ARR, 1,
                            [this](const SelListView::Pick& p) { cityTxt_->setText(p.label); });
    });
}

std::string AddressFormView::addressText() const {
    return address::compose(cityTxt_->text(), dTxt_->text(), addressTxt_->text());
}

// The first failure wins: with no name and a phone of 10 characters, only the name is reported.
// The district is not checked and may stay empty.
std::string AddressFormView::checkFields(bool placeholders) const {
    const auto& name = nameTxt_->text();
    // A hint is real text in the field, so an untouched name is not empty and has to be compared.
    // The edit page sets no hints and passes false.
    if (name.empty() || (placeholders && name == ClientNewAddressView::NAME_HINT)) return NAME_TEXT;
    if (telTxt_->text().empty()) return TEL_TEXT;
    // This also stops an untouched phone field on the new page, whose hint has 6 characters.
    if (chars(telTxt_->text()) != 11) return MOBILE_TEXT;
    if (addressTxt_->text().empty()) return ADDRESS_TEXT;
    if (cityTxt_->text().empty()) return CITY_TEXT;
    // The hint passes the empty test above, so it needs its own; standing last, it lets a missing
    // city be reported first.
    if (placeholders && addressTxt_->text() == ClientNewAddressView::DETAIL_HINT) return DETAIL_TEXT;
    return "";
}

void AddressFormView::backToList() {
    if (auto nav = stack()) nav->leave(*this);
}

// ---- new address ----

ClientNewAddressView::ClientNewAddressView() { name = "ClientNewAddressView"; }

void ClientNewAddressView::init() {
    buildForm("添加地址", false);
    hint(nameTxt_, NAME_HINT);
    hint(telTxt_, TEL_HINT);
    hint(addressTxt_, DETAIL_HINT);
    // Starts with the current city, so the picker is needed only for another one.
    cityTxt_->setText(Globe::CUR_CITY);
    bindTap(btn1_, [this] { save(); });
    listenOn(*telTxt_, display::EventType::focusOut, [this](display::Event&) {
        const auto& t = telTxt_->text();
        // An early notice on leaving the field; save checks again. An empty or untouched field
        // stays quiet here, while 10 characters bring the toast.
        if (!t.empty() && t != TEL_HINT && chars(t) != 11) toast(MOBILE_TEXT);
    });
}

void ClientNewAddressView::hint(const display::TextFieldPtr& field, const char* text) {
    Placeholder::bind(*this, field, text);
}

void ClientNewAddressView::save() {
    if (auto failed = checkFields(true); !failed.empty()) return toast(failed);
    // Asked only once the fields pass; without a login nothing is sent, as the request needs the
    // customer's id.
    if (!Globe::loggedIn()) return AllPages::addLogin();
    urlLoad(api::address_addAddress,
            {{"cId", Session::customerId()},
             {"name", nameTxt_->text()},
             {"phoneNum", telTxt_->text()},
             {"addr", addressText()}},
            [this](const Json& answer) {
                if (!rec::ok(answer)) return toastCause(answer);
                toast("\r新地址添加成功！");
                orvessa::pushBackEvent(Globe::ADDRESS_REFRESH);
                backToList();
            },
            {}, {.control = btn1_.get()});
}

// ---- edit ----

ClientChangeAddressView::ClientChangeAddressView(rec::Address record) : record_(std::move(record)) {
    name = "ClientChangeAddressView";
}

void ClientChangeAddressView::init() {
    buildForm("编辑地址", true);
    nameTxt_->setText(record_.name);
    telTxt_->setText(record_.phone);
    // The record holds the address as one string; it is split here into the three fields that
    // addressText joins again on saving.
    const auto parts = address::parse(record_.addr);
    cityTxt_->setText(parts.city);
    dTxt_->setText(parts.district);
    addressTxt_->setText(parts.detail);
    // Saving and deleting exclude each other while either is on its way.
    bindTap(btn2_, [this] {
        // remove() sends its request with btn3_ as the control, so this tells whether a delete is
        // still running; the tap is then ignored.
        if (!writing(btn3_.get())) save();
    });
    bindTap(btn3_, [this] {
        if (!writing(btn2_.get())) remove();
    });
    listenOn(*telTxt_, display::EventType::focusOut, [this](display::Event&) {
        // With no hint in this field, an emptied phone brings the toast too, having 0 characters.
        if (chars(telTxt_->text()) != 11) toast(MOBILE_TEXT);
    });
}

void ClientChangeAddressView::save() {
    if (auto failed = checkFields(false); !failed.empty()) return toast(failed);
    // The record's own id selects the address to change, where adding sends the customer's id.
    urlLoad(api::address_updateAddress,
            {{"id", record_.id}, {"name", nameTxt_->text()}, {"phoneNum", telTxt_->text()}, {"addr", addressText()}},
            [this](const Json& answer) {
                if (!rec::ok(answer)) return toastCause(answer);
                done("\r地址修改成功！");
            },
            {}, {.control = btn2_.get()});
}

// Only the id is sent, so the fields are not checked and a half-edited form can still be deleted.
void ClientChangeAddressView::remove() {
    urlLoad(api::address_delete, {{"id", record_.id}},
            [this](const Json& answer) {
                if (!rec::ok(answer)) return toastCause(answer);
                done("\r地址删除成功！");
            },
            {}, {.control = btn3_.get()});
}

// The common end of saving and deleting. The list is looked up and reloaded while this page is
// still in place; if the stack holds no such list, only the toast and the way back remain.
void ClientChangeAddressView::done(const char* text) {
    toast(text);
    if (auto nav = stack())
        if (auto list = nav->find<ClientAddressListView>()) list->addressDet();
    backToList();
}

} // namespace app
