// The settings tab: the call to customer service behind its dialog, and feedback with its
// checks and outcomes.
#include <gtest/gtest.h>

#include "../main/BookingFixture.h"
#include "app/AllPages.h"
#include "app/AttTwoBtnView.h"
#include "app/client/ClientSetting.h"
#include "app/client/setting/ClientSettingView.h"
#include "app/client/setting/FeedBackView.h"
#include "app/orvessa.h"
#include "display/Stage.h"
#include "display/TextField.h"

using namespace app;

namespace {

class Settings : public apptest::BookingFixture {
protected:
    std::shared_ptr<ClientSetting> tab() { return Cmain::mySetting.lock(); }
    void openSettings() {
        start();
        Globe::USER_OBJ = {{"id", "c1"}, {"phoneNum", "13800001111"}};
        shell()->selectTab(4);
        passTransition();
    }
    void openFeedback() {
        openSettings();
        tapOn("ClientSettingView.myPage.btn1");
        passTransition();
    }
    std::string content() { return h().text("FeedBackView.myPage.contentTxt"); }
    void send() {
        tapOn("FeedBackView.myPage.comBtn");
        settle();
    }
};

TEST_F(Settings, TheTabsFirstPageCallsCustomerServiceOnlyOnceConfirmed) {
    openSettings();
    EXPECT_EQ(tab()->nav->root(), tab()->myPage);
    EXPECT_TRUE(shows("ClientSettingView"));
    EXPECT_EQ(h().text("ClientSettingView.myPage.titleBar.titleTxt"), "设置");
    EXPECT_FALSE(shows("ClientSettingView.myPage.titleBar.backBtn"));
    EXPECT_FALSE(shows("ClientSettingView.myPage.titleBar.addBtn"));
    back();
    passTransition();
    EXPECT_TRUE(shows("ClientSettingView")) << "a tab's first page stays";
    tapOn("ClientSettingView.myPage.btn2");
    passTransition();
    EXPECT_TRUE(shows("ClientSettingView"));

    auto& dialog = *orvessa::myTwoBtnAtt;
    struct Case {
        const char* control;
        bool calls;
    };
    for (const auto& c : {Case{"canBtn", false}, Case{"canBtn", false}, Case{"comBtn", true}}) {
        SCOPED_TRACE(c.control);
        links.opened.clear();
        tapOn("ClientSettingView.myPage.btn3");
        ASSERT_TRUE(dialog.visible);
        EXPECT_EQ(dialog.myPage->child<display::TextField>("titleTxt")->text(), "是否拨打客服电话？");
        EXPECT_EQ(dialog.myPage->child<display::TextField>("canTxt")->text(), "返回");
        EXPECT_EQ(dialog.myPage->child<display::TextField>("comTxt")->text(), "拨打");
        tap(*dialog.myPage->child<display::DisplayObject>(c.control));
        passTransition();
        EXPECT_FALSE(dialog.visible);
        EXPECT_EQ(links.opened,
                  c.calls ? std::vector<std::string>{"tel:" + Globe::HOTLINE} : std::vector<std::string>{});
    }
    // The dialog's answers are heard only while it is the page's: another one's go elsewhere.
    orvessa::pushBackEvent(Globe::TWO_ATT_COM);
    EXPECT_EQ(links.opened.size(), 1u);
}

TEST_F(Settings, FeedbackChecksItsTextAndSendsIt) {
    struct Case {
        const char* what;
        std::function<void(support::Harness&)> write;
        bool sent;
        std::string feedback;
    };
    const Case cases[] = {
        {"the prompt as it stands", [](support::Harness&) {}, false, ""},
        {"emptied", [](support::Harness& f) { f.erase("FeedBackView.myPage.contentTxt"); }, false, ""},
        {"typed to be the prompt",
         [](support::Harness& f) {
             f.erase("FeedBackView.myPage.contentTxt");
             f.type("FeedBackView.myPage.contentTxt", FeedBackView::PROMPT);
         },
         false, ""},
        {"blanks", [](support::Harness& f) { f.type("FeedBackView.myPage.contentTxt", "   "); }, true, "   "},
        {"a text", [](support::Harness& f) { f.type("FeedBackView.myPage.contentTxt", "技师很专业"); }, true,
         "技师很专业"},
    };
    openFeedback();
    http->on(api::feedbackInfo_add).json({{"message", "0"}});
    EXPECT_EQ(h().text("FeedBackView.myPage.titleBar.titleTxt"), "意见反馈");
    EXPECT_EQ(content(), FeedBackView::PROMPT);
    EXPECT_FALSE(Cmain::myMain.lock()->visible);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        h().erase("FeedBackView.myPage.contentTxt");
        stage->setFocus(nullptr);
        EXPECT_EQ(content(), FeedBackView::PROMPT) << "an emptied field shows the prompt again";
        c.write(h());
        stage->setFocus(nullptr);
        const auto before = http->requestsFor(api::feedbackInfo_add).size();
        send();
        EXPECT_EQ(http->requestsFor(api::feedbackInfo_add).size(), before + (c.sent ? 1 : 0));
        if (c.sent) {
            const auto r = http->last(api::feedbackInfo_add);
            EXPECT_EQ(r->var("cId"), "c1");
            EXPECT_EQ(r->var("feedbackInfo"), c.feedback);
            EXPECT_EQ(toast(), FeedBackView::RETRY_TEXT) << "a refusal";
            EXPECT_EQ(content(), c.feedback) << "the text stays for another try";
        } else {
            EXPECT_EQ(toast(), FeedBackView::EMPTY_TEXT);
        }
        advance(AttView::HIDE_MS + 100);
    }
    // At most 75 characters.
    h().erase("FeedBackView.myPage.contentTxt");
    h().type("FeedBackView.myPage.contentTxt", std::string(76 * 3, 'a').substr(0, 76));
    EXPECT_EQ(content(), std::string(75, 'a'));
}

TEST_F(Settings, ASentFeedbackGoesBackAndAFailedOneKeepsTheTextAndTheButton) {
    openFeedback();
    h().type("FeedBackView.myPage.contentTxt", "希望多些技师");
    http->on(api::feedbackInfo_add).fail();
    send();
    EXPECT_EQ(toast(), MySprite::NET_FAIL_TEXT);
    EXPECT_EQ(content(), "希望多些技师");
    advance(AttView::HIDE_MS + 100);
    // Taps while the send is on its way send nothing more.
    http->on(api::feedbackInfo_add).hold().json({{"message", "1"}});
    tapOn("FeedBackView.myPage.comBtn");
    tapOn("FeedBackView.myPage.comBtn");
    EXPECT_EQ(http->requestsFor(api::feedbackInfo_add).size(), 2u);
    http->release();
    settle();
    EXPECT_EQ(toast(), FeedBackView::SENT_TEXT);
    passTransition();
    EXPECT_FALSE(h().exists("FeedBackView"));
    EXPECT_TRUE(shows("ClientSettingView"));
    EXPECT_EQ(tab()->nav->size(), 1u);
}

TEST_F(Settings, FeedbackAsksForALoginAndKeepsTheTextMeanwhile) {
    openFeedback();
    Globe::USER_OBJ = nullptr;
    h().type("FeedBackView.myPage.contentTxt", "先登录");
    send();
    passTransition();
    EXPECT_TRUE(shows("LoginView"));
    EXPECT_TRUE(http->requestsFor(api::feedbackInfo_add).empty());
    Globe::USER_OBJ = {{"id", "c1"}, {"phoneNum", "13800001111"}};
    back();
    passTransition();
    EXPECT_FALSE(h().exists("LoginView"));
    EXPECT_EQ(content(), "先登录");
}

} // namespace
