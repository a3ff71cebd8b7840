// The profile (sex codes both ways, the name saved) and the head photo overlay (the upload
// counts only when the server took it).
#include "AccountFixture.h"
#include "FixtureMediaPicker.h"
#include "app/client/account/ClientInfoView.h"
#include "app/client/account/PhotoHeadPic.h"
#include "display/Clip.h"
#include "platform/PictureDecoder.h"
#include "wire/Limits.h"

using namespace app;

namespace {

// Opens the profile from the account page for a given customer record, and reads which of the two
// sex buttons is marked.
class Profile : public apptest::AccountFixture {
protected:
    int mark(const char* name) {
        return h().get<display::Clip>(std::string("ClientInfoView.myPage.") + name).currentState();
    }
    // Closes a profile still open from the case before, then puts the new record in place before
    // tapping, so that the page is built from it.
    void reopen(const Json& record) {
        if (h().exists("ClientInfoView")) {
            back();
            passTransition();
        }
        Globe::USER_OBJ = record;
        tapOn("ClientAccountView.myPage.btn3");
        passTransition();
    }
};

TEST_F(Profile, ReadsSexCodesAndSavesThemAsText) {
    struct Case {
        Json sex; // the record's value
        const char* tap;
        int sex1, sex2;
        const char* sent;
    };
    // The record may hold the code or the text, and both mark the same button with state 2; what
    // is saved is always the text. With null neither is marked and an empty string is sent. In the
    // last two cases a tap overrides the record: "1" with btn3 saves "女".
    const Case cases[] = {
        {"1", nullptr, 2, 1, "男"},  {"男", nullptr, 2, 1, "男"},  {"2", nullptr, 1, 2, "女"},
        {"女", nullptr, 1, 2, "女"}, {nullptr, nullptr, 1, 1, ""}, {"1", "btn3", 1, 2, "女"},
        {"2", "btn2", 2, 1, "男"},
    };
    http->on(api::customer_personalSetting).json({{"message", "1"}});
    loginAs(customer({}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sex.dump() + (c.tap ? c.tap : ""));
        reopen(customer({{"sex", c.sex}}));
        if (c.tap) tapOn(std::string("ClientInfoView.myPage.") + c.tap);
        EXPECT_EQ(mark("btn2.sex1"), c.sex1);
        EXPECT_EQ(mark("btn3.sex2"), c.sex2);
        tapOn("ClientInfoView.myPage.btn4");
        runOut();
        auto sent = http->last(api::customer_personalSetting);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->var("sex"), c.sent);
        EXPECT_EQ(sent->var("id"), "c1");
    }
}

TEST_F(Profile, SavedNameReachesTheAccountPage) {
    loginAs(customer({{"name", "王芳"}, {"cityId", "hz"}}));
    tapOn("ClientAccountView.myPage.btn3");
    passTransition();
    EXPECT_EQ(h().text("ClientInfoView.myPage.nameTxt"), "王芳");
    // Typing adds to what is there, so the old name is erased first.
    h().erase("ClientInfoView.myPage.nameTxt");
    h().type("ClientInfoView.myPage.nameTxt", std::string(30, 'a'));
    // size() counts bytes. The letter "a" takes one byte each, so here it equals the number of
    // characters.
    EXPECT_EQ(h().text("ClientInfoView.myPage.nameTxt").size(), wire::kMaxNameChars) << "the server's limit";
    h().erase("ClientInfoView.myPage.nameTxt");
    h().type("ClientInfoView.myPage.nameTxt", "王小芳");

    // The server refuses first: the new name stays in the field, but the account page must keep
    // the old one until a save succeeds.
    http->on(api::customer_personalSetting).json({{"message", "0"}});
    tapOn("ClientInfoView.myPage.btn4");
    runOut();
    EXPECT_EQ(toast(), "") << "a refusal without a cause says no \"null\"";
    EXPECT_EQ(h().text("ClientAccountView.myPage.nameTxt"), "王芳");

    http->on(api::customer_personalSetting).json({{"message", "1"}});
    tapOn("ClientInfoView.myPage.btn4");
    settle();
    EXPECT_EQ(toast(), ClientInfoView::SAVED_TEXT);
    EXPECT_EQ(http->last(api::customer_personalSetting)->var("name"), "王小芳");
    // The profile shows no city here, yet the save sends the record's own back unchanged.
    EXPECT_EQ(http->last(api::customer_personalSetting)->var("cityId"), "hz") << "the customer's own city";
    EXPECT_EQ(h().text("ClientAccountView.myPage.nameTxt"), "王小芳");
}

class HeadUpload : public Profile {
protected:
    void openOverlay() {
        // Logs in on the first call only. Later calls keep the head picture that the case before
        // left behind.
        if (!Globe::loggedIn()) {
            http->on("old.jpg").body(jpegOf(100, 100, 0xFF00FF00));
            loginAs(customer({{"photo", "images/head/old.jpg"}}));
        }
        // The back key closes the overlay and the profile beneath it goes back on it too.
        for (const char* page : {"PhotoHeadPic", "ClientInfoView"})
            if (h().exists(page)) {
                back();
                passTransition();
            }
        // Starts each case from the account page, so that the profile and the overlay are opened
        // afresh.
        ASSERT_FALSE(h().exists("ClientInfoView"));
        tapOn("ClientAccountView.myPage.btn3");
        passTransition();
        tapOn("ClientInfoView.myPage.btn1");
        settle();
    }
};

TEST_F(HeadUpload, CountsOnlyWhenTheServerTookIt) {
    struct Case {
        const char* name;
        // Scripts the upload's answer, so one table can hold replies as well as a network failure.
        std::function<void(support::ScriptedHttp::Script&)> answer;
        bool replaced, overlayStays;
        const char* told;
    };
    // The picture changes only on a success. The overlay closes after any answer, a refusal
    // included, and stays open only when no answer came, so that the user can try again.
    const Case cases[] = {
        {"taken",
         [](auto& s) {
             s.json({{"message", "1"}, {"photo", "images/head/c1.jpg"}});
         },
         true, false, ""},
        {"refused",
         [](auto& s) {
             s.json({{"message", "0"}, {"cause", "图片过大"}});
         },
         false, false, "\r图片过大"},
        {"refused without a cause",
         [](auto& s) {
             s.json({{"message", "0"}});
         },
         false, false, PhotoHeadPic::REFUSED_TEXT},
        {"no network", [](auto& s) { s.fail(); }, false, true, MySprite::NET_FAIL_TEXT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openOverlay();
        // Read anew for each case, because an accepted upload before it has already changed the
        // current head.
        const auto old = Globe::HEAD_BMD;
        ASSERT_TRUE(old);
        c.answer(http->on("customer_uploadImg"));
        tapOn("PhotoHeadPic.myPage.selMc.photoBtn");
        settle();
        auto sent = http->last("customer_uploadImg");
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->method, platform::HttpMethod::post);
        // The customer's id travels in the URL, as the body is taken up by the raw picture.
        EXPECT_NE(sent->url.find("customer_uploadImg?id=c1"), std::string::npos) << sent->url;
        auto decoded = platform::decodePicture(sent->body);
        ASSERT_TRUE(decoded) << "the body is the JPEG itself";
        EXPECT_EQ((*decoded)->width, 100);
        EXPECT_EQ((*decoded)->height, 100);
        EXPECT_EQ(Globe::HEAD_BMD != old, c.replaced);
        EXPECT_EQ(toast(), c.told);
        passTransition();
        EXPECT_EQ(h().exists("PhotoHeadPic"), c.overlayStays);
        if (c.overlayStays) {
            EXPECT_TRUE(h().visible("PhotoHeadPic.myPage.selMc.photoBtn")) << "the choice shows again";
        }
        // Exactly one head in each holder: a new picture must take the place of the old one, not
        // be laid over it.
        EXPECT_EQ(headsIn("ClientAccountView.myPage.headMc"), 1);
        EXPECT_EQ(headsIn("ClientInfoView.myPage.headMc"), 1);
        if (c.replaced) {
            EXPECT_EQ(h().get<display::Bitmap>("ClientAccountView.myPage.headMc.headPic").picture(), Globe::HEAD_BMD);
        }
    }
}

TEST_F(HeadUpload, CameraTakesFromTheLibraryWhereNoneIsReachable) {
    openOverlay();
    // This picker has no picture to give, which acts as a cancelled choice, and no camera.
    // Assigning it destroys the picker held before, so the plain pointer in services() must be set
    // to the new one before the tap.
    media = std::make_unique<support::FixtureMediaPicker>(*dispatcher, std::nullopt, /*camera=*/false);
    services().media = media.get();
    tapOn("PhotoHeadPic.myPage.selMc.camBtn");
    settle();
    // The camera button falls back to the library without trying a capture.
    EXPECT_EQ(media->captures, 0);
    EXPECT_EQ(media->browses, 1);
    EXPECT_TRUE(h().visible("PhotoHeadPic.myPage.selMc.photoBtn")) << "a cancelled choice leaves the overlay open";
    back();
    passTransition();
    EXPECT_FALSE(h().exists("PhotoHeadPic"));
}

} // namespace
