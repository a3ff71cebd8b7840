#include "app/client/setting/ClientSettingView.h"

#include "app/AttTwoBtnView.h"
#include "app/Services.h"
#include "app/client/ClientSetting.h"
#include "app/data/Globe.h"
#include "app/kit/NavStack.h"
#include "app/kit/TitleBar.h"
#include "app/orvessa.h"
#include "artwork/Artwork.h"
#include "display/TextField.h"
#include "platform/SystemLinks.h"

namespace app {

ClientSettingView::ClientSettingView() {
    name = "ClientSettingView";
    // A tab's first page: it stands at once and leaves nowhere on the back key.
    inNum = 0;
    backable = false;
}

ClientSettingView::~ClientSettingView() = default;

void ClientSettingView::init() {
    page_ = addChild(artwork::make("ClientSettingPage"));
    page_->name = "myPage";
    // A tab's first page has nowhere to go back to.
    TitleBar::Options bar;
    bar.back = false;
    TitleBar::bind(*this, *page_, "设置", bar);
    page_->child<display::TextField>("btn3.telTxt")->setText(Globe::HOTLINE);
    // The entries do not move with anything, so a drag that ends on one still opens it.
    bindTap(page_->child<display::DisplayObject>("btn1"),
            [this] {
                if (auto s = stack())
                    if (auto* host = s->host<ClientSetting>()) host->addFeedBack();
            },
            {.afterDrag = true});
    bindTap(page_->child<display::DisplayObject>("btn3"), [this] { askCall(); }, {.afterDrag = true});
}

void ClientSettingView::askCall() {
    auto* root = orvessa::root();
    if (!orvessa::myTwoBtnAtt || !root) return;
    orvessa::myTwoBtnAtt->showAtt(CALL_QUESTION, "返回", "拨打");
    twoAttCan_ = root->listen(Globe::TWO_ATT_CAN, [this](display::Event&) { closeCall(); });
    twoAttCom_ = root->listen(Globe::TWO_ATT_COM, [this](display::Event&) {
        closeCall();
        if (services().links) services().links->open("tel:" + Globe::HOTLINE);
        if (orvessa::myTwoBtnAtt) orvessa::myTwoBtnAtt->changeVisible(false);
    });
}

void ClientSettingView::closeCall() {
    twoAttCan_.reset();
    twoAttCom_.reset();
}

} // namespace app
