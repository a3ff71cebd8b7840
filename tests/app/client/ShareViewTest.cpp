// The share sheet: the two messages for the share bridge, and how the sheet closes.
#include <gtest/gtest.h>

#include "app/client/ShareView.h"
#include "app/orvessa.h"
#include "client/main/BookingFixture.h"
#include "platform/Storage.h"

using namespace app;

namespace {

class ShareSheet : public apptest::BookingFixture {
protected:
    // The app is started before each test, since the sheet opens on top of a running page.
    void SetUp() override { start(); }
    std::shared_ptr<ShareView> open() {
        auto sheet =
            ShareView::open("Orvessa+分享测试！", "shareFloder/share.jpg", Globe::SHARE_LINK, "居家按摩第一大");
        settle();
        return sheet;
    }
};

TEST_F(ShareSheet, EachOptionHandsTheBridgeItsTwoMessagesAndTheSheetStays) {
    open();
    // The sheet is given a path relative to the storage folder, but the bridge must receive the
    // full path.
    const auto thumb = (storage->root() / "shareFloder/share.jpg").string();
    struct Case {
        const char* control;
        const char* pengyouquan;
    };
    for (const auto& c : {Case{"photoBtn", "0"}, Case{"camBtn", "1"}}) {
        SCOPED_TRACE(c.control);
        // Clearing the record keeps the first option's messages out of the second comparison,
        // which is possible on one sheet because it stays open.
        share.messages.clear();
        h().tap(std::string("ShareView.myPage.selMc.") + c.control);
        settle();
        const std::vector<platform::ShareMessage> want = {
            {{"action", "初始化"}, {"appId", Globe::WECHAT_APP_ID}},
            {{"action", "分享"},
             {"webpageUrl", Globe::SHARE_LINK},
             {"title", "Orvessa+分享测试！"},
             {"description", "居家按摩第一大"},
             {"thumbPath", thumb},
             {"pengyouquan", c.pengyouquan}},
        };
        // The whole list is compared, so the order counts too: the message with the app id comes
        // before the one with the content, and nothing else may be sent.
        EXPECT_EQ(share.messages, want);
        EXPECT_TRUE(h().exists("ShareView")) << "the sheet stays open";
    }
    // Its panel stands on the bottom edge of the screen.
    EXPECT_DOUBLE_EQ(h().find("ShareView.myPage.selMc").y, Globe::SCREEN_HEIGHT);
}

TEST_F(ShareSheet, OnIOSNothingIsSentAndATapElsewhereOrTheBackKeyCloses) {
    Globe::IOS = true;
    open();
    h().tap("ShareView.myPage.selMc.camBtn");
    settle();
    EXPECT_TRUE(share.messages.empty());
    EXPECT_TRUE(h().exists("ShareView"));
    // The flag is global, so it is put back before the sheet is closed and opened again.
    Globe::IOS = false;
    h().tap("ShareView.myPage.dimMc");
    settle();
    EXPECT_FALSE(h().exists("ShareView"));
    // Closing must also release the top layer. This is checked for both ways out, the tap beside
    // the panel and the back key.
    EXPECT_FALSE(orvessa::topInUse());
    open();
    back();
    settle();
    EXPECT_FALSE(h().exists("ShareView"));
    EXPECT_FALSE(orvessa::topInUse());
}

} // namespace
