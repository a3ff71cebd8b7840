/*
 * Edits the customer's name, sex and city and sends the three in one request. init fills the page
 * from the session's customer, and picks of sex or city change only this view until saveInfo sends
 * them. Once the server accepts, the values go into Globe::USER_OBJ and INFO_CHANGE_COM is sent.
 * The head picture is the shared one, drawn through head::show.
 */
#include "app/client/account/ClientInfoView.h"

#include "app/AllPages.h"
#include "app/client/account/HeadHolder.h"
#include "app/client/account/PhotoHeadPic.h"
#include "app/data/Globe.h"
#include "app/kit/SelListView.h"
#include "app/kit/Session.h"
#include "app/kit/TitleBar.h"
#include "app/manager/Records.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"
#include "wire/Limits.h"

namespace app {

namespace {

constexpr double kHeadWidth = 60;
// Where a customer has no city of their own yet.
constexpr const char* kDefaultCityId = "sh";

} // namespace

ClientInfoView::ClientInfoView() { name = "ClientInfoView"; }

// Accepts the number or the word and returns the word; other values, such as "0", give "", which
// marks neither button.
std::string ClientInfoView::sexOf(const std::string& v) {
    if (v == "1" || v == "男") return "男";
    if (v == "2" || v == "女") return "女";
    return "";
}

void ClientInfoView::init() {
    page_ = addChild(artwork::make("ClientInfoPage"));
    page_->name = "myPage";
    TitleBar::bind(*this, *page_, "基本资料");
    const auto customer = Session::customer();
    nameTxt_ = page_->child<display::TextField>("nameTxt");
    // The field stops typing at the wire's name limit, so saveInfo does not check the length
    // itself.
    nameTxt_->maxChars = static_cast<int>(wire::kMaxNameChars);
    nameTxt_->setText(customer.shownName());
    sex1_ = page_->child<display::Clip>("btn2.sex1");
    sex2_ = page_->child<display::Clip>("btn3.sex2");
    chooseSex(sexOf(customer.sex));
    cityTxt_ = page_->child<display::TextField>("cityTxt");
    cityId_ = customer.cityId;
    // The two arrays are read as pairs, the id at i belonging to the name at i; testing both sizes
    // keeps the loop inside the shorter one.
    for (std::size_t i = 0; i < Globe::CITY_ID_ARR.size() && i < Globe::CITY_ARR.size(); ++i)
        if (Globe::CITY_ID_ARR[i] == cityId_) cityTxt_->setText(Globe::CITY_ARR[i]);
    headMc_ = page_->child<display::Sprite>("headMc");
    head::show(*headMc_, kHeadWidth);

    bindTap(page_->child<display::DisplayObject>("btn1"), [] { PhotoHeadPic::open(); });
    bindTap(page_->child<display::DisplayObject>("btn2"), [this] { chooseSex("男"); });
    bindTap(page_->child<display::DisplayObject>("btn3"), [this] { chooseSex("女"); });
    btn4_ = page_->child<display::DisplayObject>("btn4");
    bindTap(btn4_, [this] { saveInfo(); });
    bindTap(page_->child<display::DisplayObject>("btn5"), [] {
        AllPages::myCView.changeVisible(false);
        AllPages::addChage(1);
    });
    bindTap(page_->child<display::DisplayObject>("citySel"), [this] {
        SelListView::choose(*this, Globe::CITY_ARR, Globe::CITY_ID_ARR, 1, [this](const SelListView::Pick& p) {
            cityTxt_->setText(p.label);
            cityId_ = p.id;
        });
    });
    // PhotoHeadPic sends this event after an accepted upload, while this page may still lie under
    // its overlay.
    listenRoot(Globe::HEAD_REFRESH, [this](display::Event&) { head::show(*headMc_, kHeadWidth); });
}

// Frame 2 is the chosen look and frame 1 the plain one: "男" puts sex1_ on 2 and sex2_ on 1, and ""
// puts both on 1. Setting both clips each time keeps them exclusive.
void ClientInfoView::chooseSex(const std::string& sex) {
    sex_ = sex;
    sex1_->gotoAndStop(sex == "男" ? 2 : 1);
    sex2_->gotoAndStop(sex == "女" ? 2 : 1);
}

void ClientInfoView::saveInfo() {
    const std::string name = nameTxt_->text();
    // The city shown is the one saved: the picked one, else the customer's own.
    const std::string cityId = cityId_.empty() ? kDefaultCityId : cityId_;
    urlLoad(api::customer_personalSetting,
            {{"id", Session::customerId()}, {"name", name}, {"sex", sex_}, {"cityId", cityId}},
            [this, name, cityId](const Json& answer) {
                // A refusal ends here, so the stored record keeps its old values and the page
                // keeps what was typed.
                if (!rec::ok(answer)) return toastCause(answer);
                // The fields are set by key, so the record must be a JSON object.
                if (Globe::USER_OBJ.is_object()) {
                    Globe::USER_OBJ["name"] = name;
                    Globe::USER_OBJ["sex"] = sex_;
                    Globe::USER_OBJ["cityId"] = cityId;
                }
                // Sent after the record is updated, so a listener that reads USER_OBJ finds the
                // new values.
                orvessa::pushBackEvent(Globe::INFO_CHANGE_COM);
                toast(SAVED_TEXT);
            },
            {}, {.control = btn4_.get()});
}

} // namespace app
