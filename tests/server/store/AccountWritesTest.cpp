// Profile, head photo, coupons by code, addresses, favourites, reviews, feedback and the
// technician's reported position.

#include "FlowServer.h"

#include "seed/DemoSeed.h"
#include "util/Geo.h"
#include "wire/Limits.h"

#include <turbojpeg.h>

#include <fstream>
#include <random>

namespace orvessa::testing {
namespace {

// Compresses a picture of one flat grey in memory, so the tests need no image files. `flags` goes
// straight to TurboJPEG, which is how a case asks for a progressive file. Equal arguments are
// taken to give equal bytes: the head photo test compares a served picture with a second call for
// the same size.
std::string jpeg(int w, int h, int flags = 0) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w * h * 3), 200);
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // A pitch of 0 means tightly packed rows, w * 3 bytes apiece, which matches how `rgb` is
    // sized. `out` starts as null, so the library allocates the output buffer itself.
    tjCompress2(tj, rgb.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_420, 80, flags);
    // The bytes are copied into the string before `tjFree` gives the library's buffer back.
    std::string bytes(reinterpret_cast<char*>(out), size);
    tjFree(out);
    tjDestroy(tj);
    return bytes;
}

// A small JPEG whose frame header claims w × h: what a picture bomb's header says, without the
// megabytes behind it.
std::string claimingSize(int w, int h) {
    // A real baseline JPEG comes first, so that everything around the patched numbers stays well
    // formed.
    std::string bytes = jpeg(16, 16);
    // FF C0 starts the baseline frame header. After the two marker bytes come two of length and
    // one of precision, so the height sits at offsets 5 and 6 and the width at 7 and 8, high byte
    // first. A claimed width of 4097 (0x1001) is written as 10 01.
    auto sof = bytes.find("\xFF\xC0");
    bytes[sof + 5] = static_cast<char>(h >> 8);
    bytes[sof + 6] = static_cast<char>(h & 0xFF);
    bytes[sof + 7] = static_cast<char>(w >> 8);
    bytes[sof + 8] = static_cast<char>(w & 0xFF);
    return bytes;
}

// Width and height from a JPEG's header; {0, 0} when it has none.
std::pair<int, int> sizeOf(const std::string& bytes) {
    // Just the header is parsed, so a good answer here shows the dimensions, not that the pixel
    // data would decode.
    tjhandle tj = tjInitDecompress();
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(tj, reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<unsigned long>(bytes.size()), &w, &h, &subsamp, &colorspace) != 0)
        w = h = 0;
    tjDestroy(tj);
    return {w, h};
}

// Base of the account tests: a server, its fixture ids and two logged-in customers. GoogleTest
// builds a new object for each test, so the logins are made anew each time. Most tests pair one
// customer's id with the other's cookie to show that the id in a request is not enough to act on
// an account.
class AccountWrites : public ::testing::Test {
protected:
    // Declared first because members are initialised in this order: `f`, `alice` and `bob` below
    // are all obtained from `s`.
    FlowServer s;
    const Fixture& f = s.fx();
    // The value a login gives is the session cookie, passed as the last argument of a request.
    std::string alice = s.login(Fixture::alicePhone);
    std::string bob = s.login(Fixture::bobPhone);

    // Alice's record as a login gives it; the look's own session ends at once.
    json aliceRecord() {
        // The login answer carries the whole customer record, which makes it the way to read back
        // name and photo. The logout takes the cookie of this very answer, so the session in
        // `alice` stays usable for the requests that follow.
        auto a = s.get("customer_login.action", {{"phoneNum", Fixture::alicePhone}, {"password", Fixture::password}});
        s.get("customer_logout", {}, sessionOf(a));
        return a.body["customer"];
    }
    // Asks for up to 100 rows on page 1, so the few addresses a test makes arrive in one answer
    // and its size is their count.
    json addresses(std::int64_t customer, const std::string& cookie) {
        return s.get("address_showAddresses", {{"cId", str(customer)}, {"page", "1"}, {"rows", "100"}}, cookie)
            .body["pagination"]["rows"];
    }
};

TEST_F(AccountWrites, ProfileSavesNameAndSex) {
    Vars vars{{"id", str(f.alice)}, {"name", "小艾"}, {"sex", "女"}, {"cityId", "sh"}};
    EXPECT_EQ(s.get("customer_personalSetting", vars, alice).body["message"], "1");
    EXPECT_EQ(aliceRecord()["name"], "小艾");
    // Blank values are accepted and clear the field: the name saved a moment ago reads back as
    // null, not as an empty string.
    vars.find("name")->second = "";
    vars.find("sex")->second = "";
    EXPECT_EQ(s.get("customer_personalSetting", vars, alice).body["message"], "1");
    EXPECT_TRUE(aliceRecord()["name"].is_null());
    // The fields are still the ones just accepted from Alice, so the refusal can come from nothing
    // but Bob's cookie on her id.
    EXPECT_EQ(s.get("customer_personalSetting", vars, bob).body["cause"], "请先登录");
    // An unknown value is refused by the parameter's name, unlike the blank one above.
    vars.find("sex")->second = "x";
    EXPECT_EQ(s.get("customer_personalSetting", vars, alice).body["cause"], "参数无效：sex");
}

TEST_F(AccountWrites, ANameOfBlanksIsNoName) {
    // This character takes three bytes in UTF-8. A name of `kMaxNameChars` of them is accepted and
    // one more refused, so the limit counts characters, not bytes.
    std::string longest;
    for (std::size_t i = 0; i < wire::kMaxNameChars; ++i) longest += "艾";
    // The cases run in order on one account and lean on each other. A real name is saved before
    // each blank one, so a null afterwards shows that something was cleared. The last case expects
    // the name of the case before it, because a refused save must leave the stored one alone.
    // Blanks around a real name are kept as typed.
    struct Case {
        const char* what;
        std::string name;
        std::optional<std::string> stored; // none: no name, the phone number is shown
        const char* cause;                 // nullptr: saved
    } cases[] = {
        {"a name", "小艾", "小艾", nullptr},
        {"spaces", "   ", std::nullopt, nullptr},
        {"a name again", "小艾", "小艾", nullptr},
        {"tab, ideographic and no-break spaces", "\t\xE3\x80\x80 \xC2\xA0", std::nullopt, nullptr},
        {"blanks around a name", " 小艾 ", " 小艾 ", nullptr},
        {"the longest", longest, longest, nullptr},
        {"one character more", longest + "艾", longest, "参数过长：name"},
    };
    for (const auto& c : cases) {
        auto a = s.get("customer_personalSetting",
                       {{"id", str(f.alice)}, {"name", c.name}, {"sex", "女"}, {"cityId", "sh"}}, alice);
        if (c.cause)
            EXPECT_EQ(a.body["cause"], c.cause) << c.what;
        else
            EXPECT_EQ(a.body["message"], "1") << c.what << " " << a.raw;
        // Read back after refused saves too, so a name that was turned down but stored anyway
        // would show.
        auto name = aliceRecord()["name"];
        if (c.stored)
            EXPECT_EQ(name, *c.stored) << c.what;
        else
            EXPECT_TRUE(name.is_null()) << c.what << ": " << name;
    }
}

TEST_F(AccountWrites, HeadPhotoIsAJpegStoredUnderAGeneratedName) {
    std::string path = "customer_uploadImg?id=" + str(f.alice);
    auto first = s.post(path, jpeg(100, 100), alice);
    ASSERT_EQ(first.body["message"], "1") << first.raw;
    std::string photo = aliceRecord()["photo"];
    // `rfind` with position 0 looks at the start of the string alone: a prefix check.
    EXPECT_EQ(photo.rfind("images/customer/", 0), 0u) << photo;
    // The stored name is relative: the server offers it below /massagist/, and on disk it lies
    // below the media directory, where the check further down looks for it.
    auto served = s.getPath("/massagist/" + photo);
    EXPECT_NE(served.raw, jpeg(100, 100)); // the server's own picture, not the upload
    // A 100 × 100 upload comes back as 256 × 256, so small pictures are scaled up as well.
    EXPECT_EQ(sizeOf(served.raw), std::make_pair(256, 256));
    // A new photo replaces the old file.
    ASSERT_EQ(s.post(path, jpeg(120, 80), alice).body["message"], "1");
    // `photo` still holds the first upload's name, since the record was not read again after the
    // second.
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "media" / photo));

    // Starts as a valid picture and is padded with zeros to 2,097,153 bytes, one more than 2 MiB.
    // The expected answer speaks of the size, not the format, although the padding would spoil the
    // format too.
    std::string big = jpeg(16, 16);
    big.resize(2 * 1024 * 1024 + 1, '\0');
    struct Case {
        const char* what;
        std::string body, cookie, cause;
    } cases[] = {
        {"not a picture", "hello", alice, "图片格式不正确，请上传JPEG图片"},
        {"a PNG", "\x89PNG\r\n\x1a\n....", alice, "图片格式不正确，请上传JPEG图片"},
        {"a JPEG header and nothing else", "\xFF\xD8\xFF\xE0", alice, "图片格式不正确，请上传JPEG图片"},
        {"nothing", "", alice, "请上传图片"},
        {"over 2 MiB", big, alice, "图片不能超过2MB"},
        {"another customer's account", jpeg(10, 10), bob, "请先登录"},
    };
    for (const auto& c : cases) EXPECT_EQ(s.post(path, c.body, c.cookie).body["cause"], c.cause) << c.what;
    // Alice's session is good here; the id is no number, so the answer names the parameter rather
    // than asking for a login.
    EXPECT_EQ(s.post("customer_uploadImg?id=../../x", jpeg(10, 10), alice).body["cause"], "参数无效：id");
}

TEST_F(AccountWrites, HeadPhotosAreBoundedWholeJpegsKeptAsTheServersOwnSquare) {
    std::string path = "customer_uploadImg?id=" + str(f.alice);
    // The damaged cases are made from this one picture. Without its last two bytes it lacks the FF
    // D9 end marker, and with bytes 4 and 5 set to FF FF its first segment claims 65,535 bytes,
    // more than the file holds.
    const std::string whole = jpeg(300, 200);
    const char* notJpeg = "图片格式不正确，请上传JPEG图片";
    const char* tooLarge = "图片尺寸过大，请上传较小的图片";
    // Two answers are told apart: a header whose claimed size is over the cap gets `tooLarge`,
    // while data that is damaged, short or followed by more bytes gets `notJpeg`. 4096 × 4096 lies
    // on the cap and 4097 × 4096 just beyond it, which pins the limit from both sides.
    struct Case {
        const char* what;
        std::string body;
        const char* cause; // nullptr: stored as a 256 × 256 JPEG
    } cases[] = {
        {"a wide photo", whole, nullptr},
        {"a tall photo", jpeg(90, 700), nullptr},
        {"a progressive photo", jpeg(640, 480, TJFLAG_PROGRESSIVE), nullptr},
        {"the largest picture", claimingSize(4096, 4096), notJpeg}, // passes the cap; its data is too short
        // Refused on the header's word: decoding it would have failed differently.
        {"a header claiming 10000 × 10000", claimingSize(10000, 10000), tooLarge},
        {"a header claiming 4097 × 4096", claimingSize(4097, 4096), tooLarge},
        {"cut off in the middle", whole.substr(0, whole.size() / 2), notJpeg},
        {"cut off before its end marker", whole.substr(0, whole.size() - 2), notJpeg},
        {"a JPEG with a page after it", whole + "<html><script>alert(1)</script></html>", notJpeg},
        {"a JPEG with another after it", whole + jpeg(8, 8), notJpeg},
        {"a segment longer than the file", whole.substr(0, 4) + "\xFF\xFF" + whole.substr(6), notJpeg},
    };
    for (const auto& c : cases) {
        auto a = s.post(path, c.body, alice);
        if (!c.cause) {
            ASSERT_EQ(a.body["message"], "1") << c.what << " " << a.raw;
            // The name is read again for each stored case, as an upload replaces the previous
            // photo and its file.
            auto served = s.getPath("/massagist/" + aliceRecord()["photo"].get<std::string>());
            EXPECT_EQ(sizeOf(served.raw), std::make_pair(256, 256)) << c.what;
        } else {
            EXPECT_EQ(a.body["cause"], c.cause) << c.what;
        }
    }
}

TEST_F(AccountWrites, CouponCodesAddOneCopyPerCustomer) {
    // Written straight into the store: the 111111 coupon must exist but have ended, so that its
    // code is answered as expired and not as unknown.
    s.store().db.write([&](store::Connection& c) {
        store::NewCoupons ended;
        ended.code = "111111";
        ended.valueFen = 500;
        ended.endTime = at("2015-03-01 00:00");
        store::SeedStore::coupons(c, ended);
    });
    // Sends Bob's id with Bob's cookie, so the causes below come from the code and not from the
    // session.
    auto add = [&](const std::string& code) {
        return s.get("customer_addCoupons", {{"id", str(f.bob)}, {"couponsCode", code}}, bob).body;
    };
    EXPECT_EQ(add("518518")["message"], "1");
    // The same code again: the customer holds a copy already, and that is an answer of its own,
    // not a silent success.
    EXPECT_EQ(add("518518")["cause"], "您已领取过该优惠券");
    EXPECT_EQ(add("请输入优惠代码")["cause"], "优惠码不存在");
    EXPECT_EQ(add("111111")["cause"], "优惠券已过期");
    auto viable = s.get("coupons_showViableCouponses", {{"cId", str(f.bob)}, {"page", "1"}, {"rows", "100"}}, bob);
    ASSERT_EQ(viable.body["pagination"]["rows"].size(), 1u);
    EXPECT_EQ(viable.body["pagination"]["rows"][0]["value"], 20);
    // Bob holds this coupon by now, yet Alice's cookie gets the login answer: the session is
    // judged before the code.
    EXPECT_EQ(s.get("customer_addCoupons", {{"id", str(f.bob)}, {"couponsCode", "518518"}}, alice).body["cause"],
              "请先登录");
}

// The demo seed's copy of the welcome coupon and a copy taken with its code the same moment end
// the same second: the end of the 30th day after the day they were taken.
TEST(CouponCopies, TheSeededCopyEndsAsOneTakenWithTheCode) {
    // A random suffix keeps runs at the same time out of each other's directory.
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("orvessa-coupon-test-" + std::to_string(rd()));
    std::filesystem::create_directories(dir / "media");
    {
        // The inner block ends before the clean-up below, so the store and the database are
        // destroyed before their directory is removed.
        TestDatabase db(dir);
        const auto now = at("2027-01-01 23:30"); // late, where a day more or less shows
        // The clock is a lambda that returns one captured moment. Seeding and taking the coupon
        // therefore happen at the same instant, without which the two end times could not be
        // compared for equality.
        store::Store st(db.target(), [now] { return now; });
        seed::DemoAccounts accounts;
        // Hashes the demo passwords at the lowest cost, since this test does not depend on their
        // strength.
        accounts.cost = util::PasswordCost::minimum();
        // `seedDemo` gives the accounts back, and the phone number and coupon code used below are
        // read from that result.
        accounts = seed::seedDemo(st, (dir / "media").string(), accounts);
        auto customer = [&](const std::string& phone) {
            return st.db.read([&](store::Connection& c) {
                auto q = c.prepare("SELECT id FROM customer WHERE phone = ?");
                q.with(phone);
                EXPECT_TRUE(q.step()) << phone;
                return q.integer(0);
            });
        };
        auto seeded = customer(accounts.customerPhone);
        auto taker = customer("13800000011"); // the demo's other customer holds no copy yet
        ASSERT_TRUE(st.writes.addCouponByCode(taker, accounts.welcomeCouponCode).ok());
        // Rows are coupon kinds with the customer's copies nested inside; the end of the first
        // copy of the welcome coupon is taken. Null when there is no such kind, so a missing
        // coupon fails the comparison below instead of ending the test early.
        auto welcomeEnd = [&](std::int64_t id) -> json {
            auto rows = st.coupons.list(id, store::CouponList::viable, {1, 100})["rows"];
            for (const auto& kind : rows)
                if (kind["name"] == "新人礼券") return kind["customerCouponses"][0]["endTime"];
            return nullptr;
        };
        // Taken on 1 January at 23:30, the 30th day after is 31 January and the copy lasts to that
        // day's last second. Thirty times 24 hours would end at 23:30 instead.
        EXPECT_EQ(welcomeEnd(seeded), "2027-01-31T23:59:59");
        EXPECT_EQ(welcomeEnd(taker), welcomeEnd(seeded));
    }
    // With an error code passed in, a failed removal does not throw out of the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST_F(AccountWrites, AddressesAreTheCustomersOwn) {
    Vars fresh{{"cId", str(f.bob)}, {"name", "Bob"}, {"phoneNum", "13712345678"}, {"addr", "上海市 黄浦区 南京路1号"}};
    EXPECT_EQ(s.get("address_addAddress", fresh, bob).body["message"], "1");
    EXPECT_EQ(s.get("address_addAddress", fresh, alice).body["cause"], "请先登录");
    auto rows = addresses(f.bob, bob);
    // The fixture's own address and the new one. The new one comes first, which is why its id is
    // taken from row 0.
    ASSERT_EQ(rows.size(), 2u);
    std::string newId = rows[0]["id"];
    EXPECT_EQ(rows[0]["addr"], "上海市 黄浦区 南京路1号");

    Vars change{{"id", newId}, {"name", "Bobby"}, {"phoneNum", "13712345679"}, {"addr", "上海市 黄浦区 南京路2号"}};
    // These requests carry an address id and no customer id. Alice is logged in, so Bob's address
    // is answered as one that does not exist; without any session the answer is the login one.
    EXPECT_EQ(s.get("address_updateAddress", change, alice).body["cause"], "地址不存在");
    EXPECT_EQ(s.get("address_delete", {{"id", newId}}, alice).body["cause"], "地址不存在");
    EXPECT_EQ(s.get("address_delete", {{"id", newId}}, "").body["cause"], "请先登录");
    EXPECT_EQ(s.get("address_updateAddress", change, bob).body["message"], "1");
    EXPECT_EQ(addresses(f.bob, bob)[0]["name"], "Bobby");
    // Ten digits instead of eleven. The session and the address are both good, so the number alone
    // is refused.
    change.find("phoneNum")->second = "1371234567";
    EXPECT_EQ(s.get("address_updateAddress", change, bob).body["cause"], "请输入正确的手机号码");
    EXPECT_EQ(s.get("address_delete", {{"id", newId}}, bob).body["message"], "1");
    EXPECT_EQ(addresses(f.bob, bob).size(), 1u);
    // Deleting the address of past orders keeps the orders and their address text.
    EXPECT_EQ(s.get("address_delete", {{"id", str(f.aliceHome)}}, alice).body["message"], "1");
    auto order = s.get("orderform_findById", {{"id", str(f.paidOrder)}}, alice);
    EXPECT_EQ(order.body["orderform"]["addr"], "上海市 杨浦区 国定路1号");
}

TEST_F(AccountWrites, FavouritesAddAndCancelOnce) {
    // `key` chooses what is asked about: `pkId` for a project, `tId` for a technician. The answer
    // is the text "1" or "0".
    auto collected = [&](const char* key, std::int64_t id) {
        return s.get("collection_isCollected", {{"cId", str(f.bob)}, {key, str(id)}}, bob).body["isCollected"];
    };
    // The second round repeats both adds and must succeed as well. The list below still holds one
    // technician, so adding twice leaves one favourite.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(s.get("collection_addProjectToCollection", {{"cId", str(f.bob)}, {"pkId", str(f.facial)}}, bob)
                      .body["message"],
                  "1");
        EXPECT_EQ(s.get("collection_addTechnicianToCollection", {{"cId", str(f.bob)}, {"tId", str(f.near)}}, bob)
                      .body["message"],
                  "1");
    }
    EXPECT_EQ(collected("pkId", f.facial), "1");
    EXPECT_EQ(collected("tId", f.near), "1");
    auto list =
        s.get("technician_showCollectedTechnicians", {{"cId", str(f.bob)}, {"page", "1"}, {"rows", "100"}}, bob);
    EXPECT_EQ(list.body["pagination"]["rows"].size(), 1u);
    // Cancelling names the technician alone; the project favourite has to survive it.
    EXPECT_EQ(s.get("collection_cancelCollect", {{"cId", str(f.bob)}, {"tId", str(f.near)}}, bob).body["message"], "1");
    EXPECT_EQ(collected("tId", f.near), "0");
    EXPECT_EQ(collected("pkId", f.facial), "1");
    // No project or technician has the id 9999. The last case names neither, and gets an answer of
    // its own instead of cancelling everything.
    struct Case {
        const char* op;
        Vars vars;
        std::string cookie, cause;
    } cases[] = {
        {"collection_addProjectToCollection", {{"cId", str(f.bob)}, {"pkId", "9999"}}, bob, "项目不存在"},
        {"collection_addTechnicianToCollection", {{"cId", str(f.bob)}, {"tId", "9999"}}, bob, "美疗师不存在"},
        {"collection_addProjectToCollection", {{"cId", str(f.bob)}, {"pkId", str(f.facial)}}, alice, "请先登录"},
        {"collection_cancelCollect", {{"cId", str(f.alice)}, {"pkId", str(f.massage)}}, bob, "请先登录"},
        {"collection_cancelCollect", {{"cId", str(f.bob)}}, bob, "请指定项目或美疗师"},
    };
    for (const auto& c : cases) EXPECT_EQ(s.get(c.op, c.vars, c.cookie).body["cause"], c.cause) << c.op;
}

TEST_F(AccountWrites, ReviewsOnlyForTheCustomersFinishedOrderOnce) {
    // The fixture's finished order has a review already; finish another one.
    s.store().db.write([&](store::Connection& c) {
        // Set in the store directly; the review checks below treat state 1 as finished.
        c.prepare("UPDATE orderform SET state = 1 WHERE id = ?").with(f.paidOrder).run();
    });
    // The customer id is Alice's whichever cookie is passed, so Bob's call is an attempt to review
    // in her name.
    auto review = [&](std::int64_t order, std::int64_t tech, const std::string& credit, const std::string& cookie) {
        return s
            .get("comment_add",
                 {{"cId", str(f.alice)},
                  {"tId", str(tech)},
                  {"orderformId", str(order)},
                  {"comment", "手法很好"},
                  {"credit", credit},
                  {"major", "4"},
                  {"timeKeeping", "5"}},
                 cookie)
            .body;
    };
    // The refusals come before the one good review, and that review is then accepted, so a refused
    // attempt does not use up the order's single review.
    EXPECT_EQ(review(f.paidOrder, f.near, "6", alice)["cause"], "参数无效：credit");
    EXPECT_EQ(review(f.paidOrder, f.near, "0", alice)["cause"], "参数无效：credit");
    EXPECT_EQ(review(f.paidOrder, f.dayShift, "5", alice)["cause"], "美疗师与订单不符");
    EXPECT_EQ(review(f.cancelledOrder, f.near, "5", alice)["cause"], "订单完成后才能评价");
    EXPECT_EQ(review(f.finishedOrder, f.near, "5", alice)["cause"], "该订单已评价");
    EXPECT_EQ(review(f.paidOrder, f.near, "5", bob)["cause"], "请先登录");
    EXPECT_EQ(review(f.paidOrder, f.near, "5", alice)["message"], "1");
    EXPECT_EQ(review(f.paidOrder, f.near, "5", alice)["cause"], "该订单已评价");
    auto comments = s.get("comment_findCommentByTechnicianId", {{"tId", str(f.near)}}).body["comments"];
    // One review came with the fixture, for the finished order, and one was written here.
    ASSERT_EQ(comments.size(), 2u);
    // This list is read without a session, and the reviewer's number is shown with its middle four
    // digits masked.
    EXPECT_EQ(comments[0]["customer"]["phoneNum"], "139****0001");
}

TEST_F(AccountWrites, FeedbackIsCapped) {
    auto send = [&](const std::string& text, const std::string& cookie) {
        return s.get("feedbackInfo_add", {{"cId", str(f.alice)}, {"feedbackInfo", text}}, cookie).body;
    };
    EXPECT_EQ(send("希望增加晚间时段", alice)["message"], "1");
    std::string longText;
    // 501 characters is too long, while an empty text is answered as a missing parameter.
    for (int i = 0; i < 501; ++i) longText += "字";
    EXPECT_EQ(send(longText, alice)["cause"], "参数过长：feedbackInfo");
    EXPECT_EQ(send("", alice)["cause"], "缺少参数：feedbackInfo");
    EXPECT_EQ(send("x", bob)["cause"], "请先登录");
}

TEST_F(AccountWrites, TechnicianPositionIsKeptInSensorCoordinates) {
    auto near = s.login(Fixture::nearPhone);
    // Where the customer stands, as the sensor says, and as the map provider reports it.
    util::LngLat sensor{121.5, 31.3};
    // The same spot in two coordinate systems. The technician reports it as the map gives it and
    // the customer searches with the sensor's values, so the server has to bring both to one
    // system before it measures.
    auto map = util::toMapCoordinates(sensor);
    // `std::to_string` keeps six decimals, roughly a tenth of a metre, so the distance is checked
    // against a small bound and not against 0.
    Vars vars{{"id", str(f.near)}, {"longitude", std::to_string(map.lng)}, {"latitude", std::to_string(map.lat)}};
    EXPECT_EQ(s.get("technician_update", vars, near).body["message"], "1");
    auto detail = s.get("technician_findById", {{"id", str(f.near)}, {"longitude", "121.5"}, {"latitude", "31.3"}});
    EXPECT_LT(detail.body["technician"]["distance"].get<double>(), 1.0) << detail.raw;
    EXPECT_EQ(s.get("technician_update", vars, alice).body["cause"], "请先登录");
    // Longitude 0 and latitude 0 are well-formed numbers but refused as a position; a longitude
    // without a latitude is answered as a missing one.
    EXPECT_EQ(
        s.get("technician_update", {{"id", str(f.near)}, {"longitude", "0"}, {"latitude", "0"}}, near).body["cause"],
        "位置无效");
    EXPECT_EQ(s.get("technician_update", {{"id", str(f.near)}, {"longitude", "121"}}, near).body["cause"],
              "缺少参数：位置");
}

} // namespace
} // namespace orvessa::testing
