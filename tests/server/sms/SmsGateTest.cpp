// The SMS gate: the app's templates, who may receive each, the per-number limits, the codes
// that registration and password reset require, delivery and the outbox page.

#include "FlowServer.h"

#include "sms/SmsTemplates.h"

#include <regex>

namespace orvessa::testing {
namespace {

using sms::TextKind;

// Opens with the full-width stop that codeIn expects right after the four digits. A change to this
// punctuation makes codeIn return an empty string for each code text built here.
const std::string kCodeTail = "。请勿将验证码告知他人并确认是您本人操作。";
// Registration and reset texts share their tail and differ only in the wording before the digits,
// which is what tells registrationCode and resetCode apart in the template table below.
std::string regText(const std::string& code) { return "【Sorvia】注册验证码：" + code + kCodeTail; }
std::string resetText(const std::string& code) { return "【Sorvia】您的验证码：" + code + kCodeTail; }
const std::string kChanged = "【Sorvia】您的密码已修改成功。请勿将密码告知他人并确认是您本人操作。";
// The technician's number is fixed to that of the fixture's near technician, so the gate can tie
// this text to one of Alice's orders. Only the hotline varies, since the template accepts any
// wording there.
std::string confirmedText(const std::string& hotline = "400-820-6166") {
    return "【Sorvia】恭喜您预约成功，美疗师近处（电话号码13900000011）已接单。您可以通过APP内‘我的订单’查看订单详情。"
           "如需帮助，请致电Tibbun客服：" +
           hotline + "。";
}
// The same order as kNewOrderTimed but without the appointment time. Both must count as newOrder,
// because the time part may be absent from the template.
const std::string kNewOrderNoTime =
    "【Sorvia】Tibbun客服提醒您有新订单。 顾客：Alice,13900000001，地址：上海市 杨浦区 国定路1号，记得打电话去确认哦！";
const std::string kNewOrderTimed =
    "【Sorvia】Tibbun客服提醒您有新订单。 顾客：Alice,13900000001，预约时间：2015-03-08T14:00:00，地址：上海市 杨浦区 "
    "国定路1号，记得打电话去确认哦！";
// This text has no variable parts, so whether it may be sent can depend only on who asks and who
// receives it.
const std::string kCancelled = "【Sorvia】您的订单已成功取消，不知为何就这么离我而去，Tibbun们期待下次为您服务。";
// The fixture's cancelled order: Alice's, with the technician near, at 18:00.
const std::string kCancelledPeer =
    "【Sorvia】Tibbun客服提醒您有个订单取消了，顾客：Alice,13900000001，预约时间：2015-03-08T18:00:00，地址：上海市 "
    "杨浦区 国定路1号，没关系继续加油哦！";

// Takes exactly four digits between a full-width colon and a full-width stop, so phone numbers and
// clock times don't qualify. For "：0421。" it gives "0421"; for a masked "****", or a text with no
// code, it gives an empty string.
std::string codeIn(const std::string& text) {
    std::smatch m;
    return std::regex_search(text, m, std::regex("：(\\d{4})。")) ? m[1].str() : "";
}
// A code that is not this one.
std::string otherThan(const std::string& code) { return code == "0000" ? "1111" : "0000"; }

// Each row pairs a message with the kind it must be recognised as, or nullopt for no match. The
// refused rows are near misses: three or five digits, a letter among them, text added before or
// after, a missing tail. One drops the final three bytes, which is the closing full stop in UTF-8.
TEST(SmsTemplates, AppTextsMatchAndOthersDoNot) {
    struct Case {
        std::string msg;
        std::optional<TextKind> kind;
    } cases[] = {
        {regText("0421"), TextKind::registrationCode},
        {resetText("9999"), TextKind::resetCode},
        {kChanged, TextKind::passwordChanged},
        {confirmedText(), TextKind::bookingConfirmed},
        {confirmedText("any hotline text"), TextKind::bookingConfirmed},
        {kNewOrderNoTime, TextKind::newOrder},
        {kNewOrderTimed, TextKind::newOrder},
        {kCancelled, TextKind::orderCancelled},
        {kCancelledPeer, TextKind::orderCancelledPeer},
        {"【Sorvia】Tibbun客服提醒您有个订单取消了，顾客：A,lice,13900000001，预约时间：2015-3-8 "
         "14:00，地址：上海，没关系继续"
         "加油哦！",
         TextKind::orderCancelledPeer},
        {"【Sorvia】您的订单已改期，新的预约时间：2015-03-08T15:00:"
         "00，美疗师近处（电话号码13900000011）将按新时间上门服务。"
         "如需帮助，请致电Tibbun客服：400-820-6166。",
         TextKind::rescheduled},
        {"【Sorvia】Tibbun客服提醒您有个订单改期了，顾客：Alice,13900000001，原预约时间：2015-03-08T14:00:00，"
         "新预约时间：2015-03-08T15:00:00，地址：上海市 杨浦区 国定路1号，记得打电话去确认哦！",
         TextKind::rescheduledPeer},
        {regText("042"), std::nullopt},
        {regText("04215"), std::nullopt},
        {regText("04a1"), std::nullopt},
        {regText("0421") + " 点击 http://x.example", std::nullopt},
        {"广告 " + regText("0421"), std::nullopt},
        {"【Sorvia】注册验证码：0421", std::nullopt},
        {kChanged.substr(0, kChanged.size() - 3), std::nullopt},
        {"【Sorvia】Tibbun客服提醒您有新订单。 顾客：A,13900000001，预约时间：明天，地址：x，记得打电话去确认哦！",
         std::nullopt},
        {"hello", std::nullopt},
        {"", std::nullopt},
    };
    // Whether a match exists is checked before its kind, so a wrong row names its message and the
    // remaining rows still run.
    for (const auto& c : cases) {
        auto m = sms::matchText(c.msg);
        EXPECT_EQ(m.has_value(), c.kind.has_value()) << c.msg;
        // Both optionals are tested before being dereferenced, since EXPECT_EQ above doesn't stop
        // the loop and reading an empty optional is undefined.
        if (m && c.kind) { EXPECT_EQ(m->kind, *c.kind) << c.msg; }
    }
    // The variable parts of a template come back in order; for a code text the first is the code
    // itself, with leading zero kept because it stays a string.
    EXPECT_EQ(sms::matchText(regText("0421"))->holes.at(0), "0421");
}

// GoogleTest builds a new fixture for each TEST_F, so sent texts, limits and sessions don't carry
// over between tests. Members initialise in declaration order: sender must precede s, whose
// settings callback reads it, and f and alice must follow s, which they query.
class SmsGate : public ::testing::Test {
protected:
    // Shared with the server's settings, so the tests can read what the server sent while the
    // server holds the same object.
    std::shared_ptr<RecordingSender> sender = std::make_shared<RecordingSender>();
    FlowServer s{[this](http::Settings& st) {
        st.smsSender = sender;
        // The operator is a permitted receiver of order texts, although this number belongs to
        // neither party of the order.
        st.operatorMobile = "13900000099";
    }};
    const Fixture& f = s.fx();
    // Holds the session cookie from logging in, not the phone number; tests pass it as the cookie
    // argument of send.
    std::string alice = s.login(Fixture::alicePhone);

    // Leaving out the cookie sends the request without a session. In the answer, message "1" means
    // accepted and "0" refused, with the reason in cause.
    Answer send(const std::string& phone, const std::string& msg, const std::string& cookie = "") {
        return s.get("customer_sendMessage", {{"phoneNum", phone}, {"msg", msg}}, cookie);
    }
    // Only the number and code vary; the other fields are valid constants, so a refusal comes from
    // one of those two. The password "secret1" is used again by the login check after
    // registration.
    Answer regist(const std::string& phone, const std::string& code) {
        return s.get("customer_regist", {{"phoneNum", phone},
                                         {"password", "secret1"},
                                         {"sex", "2"},
                                         {"cityId", "sh"},
                                         {"invitedCode", ""},
                                         {"code", code}});
    }
    // The default password is long enough to be accepted, so a test of the length rule has to pass
    // its own.
    Answer reset(const std::string& phone, const std::string& code, const std::string& pw = "newsecret") {
        return s.get("customer_forgetPassword", {{"phoneNum", phone}, {"newPassword", pw}, {"code", code}});
    }
    // The code of the latest code text that really went to phone.
    std::string codeSentTo(const std::string& phone) {
        // A local copy gives rbegin and rend one container to walk.
        auto texts = sender->texts();
        for (auto it = texts.rbegin(); it != texts.rend(); ++it)
            if (it->phone == phone) return codeIn(it->msg);
        // Empty means that nothing went to this number. The registration test relies on this to
        // show that a refused request sent no text.
        return "";
    }
};

// Follows a code from request to use for both kinds. The client's digits are only a placeholder:
// the server draws its own, puts them in the delivered text and accepts those alone.
TEST_F(SmsGate, TheServerDrawsTheCodeAndTheClientsDigitsNeverWork) {
    // With no session, as anyone could: a code text to someone else's number.
    const std::string victim = Fixture::alicePhone;
    auto asked = send(victim, resetText("4242"));
    ASSERT_EQ(asked.body["message"], "1");
    std::string drawn = codeSentTo(victim);
    // An assertion that stops the test, because with an empty string the searches below would find
    // a match at position zero and mislead.
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(asked.raw.find(drawn), std::string::npos) << "the answer must not carry the code";
    EXPECT_EQ(sender->texts().back().msg, resetText(drawn));
    // One draw in ten thousand is the client's own; only then is there nothing to show.
    if (drawn != "4242") { EXPECT_EQ(reset(victim, "4242").body["cause"], "验证码不正确"); }
    // A sender is configured, so the outbox keeps no readable code.
    EXPECT_EQ(s.store().sms.recent(1).at(0).msg, resetText("****"));
    // The full stop is part of the search because four bare digits could also occur in a phone
    // number or time on the page.
    EXPECT_EQ(s.getPath("/admin/sms").raw.find(drawn + "。"), std::string::npos);
    // The receiver's code works, once.
    EXPECT_EQ(reset(victim, drawn).body["message"], "1");
    // The second identical request fails because the first success used the code up.
    EXPECT_EQ(reset(victim, drawn).body["message"], "0");

    // Registration likewise.
    const std::string fresh = "13712345678";
    ASSERT_EQ(send(fresh, regText("1234")).body["message"], "1");
    std::string code = codeSentTo(fresh);
    if (code != "1234") { EXPECT_EQ(regist(fresh, "1234").body["cause"], "验证码不正确"); }
    EXPECT_EQ(regist(fresh, code).body["message"], "1");
}

// Walks sender, receiver and content through one table. A text is relayed only if its template
// matches, the session is that of a customer, the receiver fits one of that customer's orders and
// the filled-in parts agree with the order.
TEST_F(SmsGate, OrderTextsSayWhatAnOrderOfTheCustomerHoldsAndGoToItsReceiversOnce) {
    auto bob = s.login(Fixture::bobPhone);
    auto near = s.login(Fixture::nearPhone);
    // Has the exact shape of a new-order text and differs only in the address, so its refusal must
    // come from comparing it with the order, not from the template.
    const std::string linked =
        "【Sorvia】Tibbun客服提醒您有新订单。 顾客：Alice,13900000001，地址：http://spam.example，记得打电话去确认哦！";
    // Row order matters: the checks after the loop expect the first relayed row to be the oldest
    // in the outbox and the last relayed row to be the newest.
    struct Case {
        const char* what;
        std::string phone, msg, cookie;
        bool relayed;
    } cases[] = {
        {"confirmation to the customer", Fixture::alicePhone, confirmedText(), alice, true},
        {"confirmation to someone else", Fixture::bobPhone, confirmedText(), alice, false},
        {"confirmation without a session", Fixture::alicePhone, confirmedText(), "", false},
        {"confirmation under a technician's session", Fixture::nearPhone, confirmedText(), near, false},
        {"confirmation naming a technician of none of his orders", Fixture::bobPhone, confirmedText(), bob, false},
        {"new order to the order's technician", Fixture::nearPhone, kNewOrderNoTime, alice, true},
        {"new order to the operator", "13900000099", kNewOrderTimed, alice, true},
        {"new order to a technician of none of her orders", Fixture::dayShiftPhone, kNewOrderTimed, alice, false},
        {"new order to the customer herself", Fixture::alicePhone, kNewOrderTimed, alice, false},
        {"new order with holes that are not the order's", "13900000099", linked, alice, false},
        {"cancellation note of her cancelled order to its technician", Fixture::nearPhone, kCancelledPeer, alice, true},
        {"cancellation to the customer", Fixture::alicePhone, kCancelled, alice, true},
        {"cancellation to a customer with no cancelled order", Fixture::bobPhone, kCancelled, bob, false},
        {"cancellation to a stranger", "13712345678", kCancelled, alice, false},
        {"text of no template", Fixture::alicePhone, "你好", alice, false},
    };
    for (const auto& c : cases) {
        auto a = send(c.phone, c.msg, c.cookie);
        EXPECT_EQ(a.body["message"], c.relayed ? "1" : "0") << c.what << " " << a.raw;
    }
    // What was relayed is in the outbox and went to the sender, newest first.
    auto rows = s.store().sms.recent(100);
    // Five rows are marked relayed, so five in the outbox shows that refused requests leave no
    // entry. Row 0 is the cancellation to Alice and row 4 the booking confirmation.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].phone, Fixture::alicePhone);
    EXPECT_EQ(rows[0].templateName, "orderCancelled");
    EXPECT_EQ(rows[0].state, "sent");
    EXPECT_EQ(rows[4].msg, confirmedText());
    EXPECT_EQ(sender->texts().size(), 5u);

    // The app sends a chain again when it comes back to an order: accepted, nothing new goes out.
    EXPECT_EQ(send("13900000099", kNewOrderTimed, alice).body["message"], "1");
    EXPECT_EQ(send(Fixture::alicePhone, kCancelled, alice).body["message"], "1");
    // The count stays at five although both repeats were answered with "1", so a client can't tell
    // a repeat from a first send by the message value.
    EXPECT_EQ(s.store().sms.recent(100).size(), 5u);
    EXPECT_EQ(sender->texts().size(), 5u);
}

// Two limits work together: a gap of about a minute between code texts and at most five an hour.
// Both kinds of code count towards the same total.
TEST_F(SmsGate, CodeTextsAreLimitedPerNumber) {
    // A registered number, which may be sent both kinds of code.
    const std::string phone = Fixture::bobPhone;
    // The first text goes out before the clock is set, so t0 has to equal the time at which the
    // fixture starts.
    auto t0 = at("2015-03-08 09:00");
    EXPECT_EQ(send(phone, regText("1111")).body["message"], "1");
    s.setNow(t0 + 59);
    EXPECT_EQ(send(phone, regText("2222")).body["cause"], "发送过于频繁，请稍后再试");
    // Another number is not held up.
    EXPECT_EQ(send("13712345679", regText("3333")).body["message"], "1");
    // Four more texts at 61, 122, 183 and 244 seconds, each just past the gap, bring the number to
    // five. The refused request at 59 seconds doesn't count, or the last of these would fail.
    for (int i = 1; i < 5; ++i) {
        s.setNow(t0 + i * 61);
        EXPECT_EQ(send(phone, resetText("4444")).body["message"], "1") << i;
    }
    // At 305 seconds the gap has passed, so this refusal can only come from the hourly limit, as
    // its different cause confirms.
    s.setNow(t0 + 5 * 61);
    EXPECT_EQ(send(phone, regText("5555")).body["cause"], "该号码接收验证码过多，请一小时后再试");
    // At 3601 seconds the text from t0 is more than an hour old while the four later ones are not,
    // leaving room for one.
    s.setNow(t0 + util::kHour + 1);
    EXPECT_EQ(send(phone, regText("6666")).body["message"], "1");
}

TEST_F(SmsGate, RegistrationNeedsTheCodeSentToTheNumber) {
    const std::string phone = "13712345678";
    // A number for which no code was ever requested gets the same answer as one whose code has
    // expired.
    EXPECT_EQ(regist(phone, "1234").body["cause"], "验证码已失效，请重新获取");
    ASSERT_EQ(send(phone, regText("1234")).body["message"], "1");
    std::string code = codeSentTo(phone);
    // The code is bound to its number; a reset code goes to registered numbers only, so none
    // waits for a number that could register.
    EXPECT_EQ(regist("13712345679", code).body["cause"], "验证码已失效，请重新获取");
    EXPECT_EQ(send("13712345679", resetText("1234")).body["cause"], "该手机号尚未注册");
    EXPECT_EQ(codeSentTo("13712345679"), "");
    // One wrong try leaves the code valid, as the next registration with the right one shows.
    EXPECT_EQ(regist(phone, otherThan(code)).body["cause"], "验证码不正确");
    auto ok = regist(phone, code);
    EXPECT_EQ(ok.body["message"], "1") << ok.raw;
    auto login = s.get("customer_login.action", {{"phoneNum", phone}, {"password", "secret1"}});
    EXPECT_EQ(login.body["customer"]["sex"], "2");
    // Used once.
    EXPECT_EQ(regist(phone, code).body["cause"], "该手机号已注册");

    // Three wrong tries void the code.
    const std::string other = "13712345670";
    ASSERT_EQ(send(other, regText("5678")).body["message"], "1");
    std::string otherCode = codeSentTo(other);
    // The third wrong try is still answered as incorrect; only the following one, though right,
    // finds the code void.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(regist(other, otherThan(otherCode)).body["cause"], "验证码不正确");
    EXPECT_EQ(regist(other, otherCode).body["cause"], "验证码已失效，请重新获取");

    // A code lasts ten minutes.
    const std::string late = "13712345671";
    ASSERT_EQ(send(late, regText("2468")).body["message"], "1");
    // Exactly ten minutes after a start at 09:00, so a code is already expired at the limit
    // itself, not one second later.
    s.setNow(at("2015-03-08 09:10"));
    EXPECT_EQ(regist(late, codeSentTo(late)).body["cause"], "验证码已失效，请重新获取");
}

TEST_F(SmsGate, PasswordResetNeedsTheCodeAndAllowsOneConfirmation) {
    const std::string phone = Fixture::alicePhone;
    // The confirmation needs no session but does need a completed reset, so before one it is
    // refused even to a registered number.
    EXPECT_EQ(send(phone, kChanged).body["cause"], "不能向该号码发送此短信");
    ASSERT_EQ(send(phone, resetText("8642")).body["message"], "1");
    std::string code = codeSentTo(phone);
    EXPECT_EQ(reset(phone, otherThan(code)).body["cause"], "验证码不正确");
    // A password that is too short doesn't use up the code: the next call succeeds with the same
    // one.
    EXPECT_EQ(reset(phone, code, "short").body["cause"], "密码不可以少于6位");
    EXPECT_EQ(reset(phone, code).body["message"], "1");
    // The old login no longer works, the old session is gone, the new password works.
    EXPECT_EQ(s.get("address_showAddresses", {{"cId", str(f.alice)}}, alice).body["cause"], "请先登录");
    EXPECT_EQ(s.get("customer_login.action", {{"phoneNum", phone}, {"password", "newsecret"}}).body["message"], "1");
    EXPECT_EQ(send(phone, kChanged).body["message"], "1");
    // One reset earns one confirmation, so the second is refused, unlike repeated order texts,
    // which are answered with "1".
    EXPECT_EQ(send(phone, kChanged).body["message"], "0");
    EXPECT_EQ(reset("13712345678", code).body["cause"], "该手机号尚未注册");
}

// Wrong codes across codes, per number and per address, through a trusted proxy so that each
// forwarded-for address is a client of its own.
TEST(CodeTries, WrongCodesStopTheNumberAndTheAddressForADay) {
    // The daily limits are set low, at 4 wrong codes per number and 6 per address, so that a short
    // table reaches both.
    FlowServer s{[](http::Settings& st) {
        st.trustedProxies = {"127.0.0.1"};
        st.codeFailuresPerNumberDay = 4;
        st.codeFailuresPerAddressDay = 6;
    }};
    // Captured by reference and advanced by newCode, so time only moves forward across the steps.
    util::CivilSeconds now = at("2015-03-08 09:00");
    // A new registration code for phone; it replaces the one before.
    auto newCode = [&](const std::string& phone, const std::string& code) {
        // 61 seconds clear the gap between two code texts to the same number.
        s.setNow(now += 61);
        std::int64_t id = 0;
        ASSERT_EQ(s.store().sms.queueCode({phone, regText(code), "registrationCode", std::nullopt, "192.0.2.1"}, code,
                                          "regist", {}, id),
                  store::Relay::queued);
    };
    auto regist = [&](const std::string& client, const std::string& phone, const std::string& code) {
        return s
            .getPath(operationPath("customer_regist", {{"phoneNum", phone},
                                                       {"password", "secret1"},
                                                       {"sex", "2"},
                                                       {"cityId", "sh"},
                                                       {"invitedCode", ""},
                                                       {"code", code}}),
                     "", {{"X-Forwarded-For", client}})
            .body;
    };
    const char* wrong = "验证码不正确";
    const char* stopped = "验证码错误次数过多，请24小时后再试";
    // Number ...601 collects three failures from the first address and a fourth from the second,
    // and then stops. The first address has 3 there, 2 on ...602 and 1 on ...603, which makes six.
    // A new code is needed for the fourth failure because three wrong tries void the old one.
    struct Step {
        const char* what;
        const char* client;
        std::string phone;
        std::string newCode; // "": the code waiting stays
        std::string typed;
        const char* cause; // nullptr: registered
    } steps[] = {
        {"three tries on a code", "198.51.100.1", "13712345601", "1357", "0000", wrong},
        {"", "198.51.100.1", "13712345601", "", "0000", wrong},
        {"", "198.51.100.1", "13712345601", "", "0000", wrong},
        {"the number's fourth, on a new code, elsewhere", "198.51.100.2", "13712345601", "2468", "0000", wrong},
        {"the number stops, even for the right code", "198.51.100.3", "13712345601", "", "2468", stopped},
        {"another number from the first address", "198.51.100.1", "13712345602", "1357", "0000", wrong},
        {"", "198.51.100.1", "13712345602", "", "0000", wrong},
        {"the address's sixth", "198.51.100.1", "13712345603", "1357", "0000", wrong},
        {"the address stops, even for the right code", "198.51.100.1", "13712345603", "", "1357", stopped},
        {"the right code elsewhere", "198.51.100.4", "13712345603", "", "1357", nullptr},
    };
    for (const auto& step : steps) {
        // Runs before the attempt, so a step with a new code is judged against that code.
        if (!step.newCode.empty()) newCode(step.phone, step.newCode);
        auto a = regist(step.client, step.phone, step.typed);
        if (step.cause)
            EXPECT_EQ(a["cause"], step.cause) << step.what << " " << a;
        else
            EXPECT_EQ(a["message"], "1") << step.what << " " << a;
    }
    // A day on, both may try again.
    now += util::kDay;
    newCode("13712345601", "1122");
    EXPECT_EQ(regist("198.51.100.1", "13712345601", "1122")["message"], "1");
}

TEST(SmsOutbox, WithoutASenderThePageListsCodesToThisMachineOnly) {
    FlowServer demo;
    ASSERT_EQ(demo.get("customer_sendMessage", {{"phoneNum", "13712345678"}, {"msg", regText("1357")}}).body["message"],
              "1");
    // Read from the outbox because no sender exists to record it; here the stored text keeps its
    // digits instead of being masked.
    std::string code = codeIn(demo.store().sms.recent(1).at(0).msg);
    ASSERT_EQ(code.size(), 4u);
    auto page = demo.getPath("/admin/sms");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.raw.find(regText(code)), std::string::npos);
    EXPECT_NE(page.raw.find("13712345678"), std::string::npos);
    // A forwarded-for header marks the request as coming through a proxy, and that alone is enough
    // for a 403 although the connection is local.
    auto proxied = demo.getPath("/admin/sms", "", {{"X-Forwarded-For", "203.0.113.9"}});
    EXPECT_EQ(proxied.status, 403);
    EXPECT_EQ(proxied.raw.find(code), std::string::npos);
}

TEST_F(SmsGate, CodeTextsAreLimitedPerClientAddressAndOverall) {
    // Three texts per address and five overall within an hour. The store is called directly so
    // that these small values apply to this test alone.
    const store::CodeTextLimits limits{3, 5};
    auto queue = [&](const std::string& phone, const std::string& addr) {
        std::int64_t id = 0;
        return s.store().sms.queueCode({phone, regText("0000"), "registrationCode", std::nullopt, addr}, "0000",
                                       "regist", limits, id);
    };
    using store::Relay;
    // The first address queues three and is refused a fourth; two others bring the total to five,
    // and the next gets busy. The refused request isn't counted, or the sixth row would already be
    // busy. Each number is used once, which keeps the per-number limit out of play.
    struct Step {
        const char* phone;
        const char* addr;
        Relay expected;
    } steps[] = {
        {"13700000001", "192.0.2.1", Relay::queued}, {"13700000002", "192.0.2.1", Relay::queued},
        {"13700000003", "192.0.2.1", Relay::queued}, {"13700000004", "192.0.2.1", Relay::addressLimit},
        {"13700000005", "192.0.2.2", Relay::queued}, {"13700000006", "192.0.2.3", Relay::queued},
        {"13700000007", "192.0.2.4", Relay::busy},
    };
    for (const auto& step : steps) EXPECT_EQ(queue(step.phone, step.addr), step.expected) << step.phone;
    // One second past the hour, both the full address and the full total have room again.
    s.setNow(at("2015-03-08 10:00:01"));
    EXPECT_EQ(queue("13700000008", "192.0.2.1"), Relay::queued);
}

TEST_F(SmsGate, CodeTextsAreLimitedPerNetwork) {
    // Two per address, 1000 overall, four per network; the overall value is high enough never to
    // interfere here.
    const store::CodeTextLimits limits{2, 1000, 4};
    int n = 0;
    auto queue = [&](const std::string& addr) {
        std::int64_t id = 0;
        // Counting from 10 keeps the suffix at two digits and the number at eleven, and gives each
        // call a number of its own.
        std::string phone = "137000001" + std::to_string(10 + n++);
        return s.store().sms.queueCode({phone, regText("0000"), "registrationCode", std::nullopt, addr}, "0000",
                                       "regist", limits, id);
    };
    using store::Relay;
    struct Step {
        const char* addr;
        Relay expected;
    } steps[] = {
        // Many addresses of one /24 share its texts, each within its own limit.
        {"127.0.3.1", Relay::queued},
        {"127.0.3.1", Relay::queued},
        {"127.0.3.1", Relay::addressLimit},
        {"127.0.3.2", Relay::queued},
        {"127.0.3.3", Relay::queued},
        {"127.0.3.4", Relay::networkLimit},
        {"127.0.4.1", Relay::queued},
        // An IPv6 party's addresses share their /64.
        {"2001:db8:1:2::1", Relay::queued},
        {"2001:db8:1:2::2", Relay::queued},
        {"2001:db8:1:2::3", Relay::queued},
        {"2001:db8:1:2::4", Relay::queued},
        {"2001:db8:1:2::5", Relay::networkLimit},
        {"2001:db8:1:3::1", Relay::queued},
    };
    for (const auto& step : steps) EXPECT_EQ(queue(step.addr), step.expected) << step.addr;
}

// Checks that the setting travels from the configuration to the client's answer, which the store
// test above doesn't cover.
TEST(SmsOutbox, TheNetworkLimitReachesTheApp) {
    FlowServer few([](http::Settings& st) {
        st.codeTextsPerNetworkHour = 2;
        st.trustedProxies = {"127.0.0.1"};
    });
    auto ask = [&](const char* phone, const char* client) {
        return few
            .getPath(operationPath("customer_sendMessage", {{"phoneNum", phone}, {"msg", regText("0000")}}), "",
                     {{"X-Forwarded-For", client}})
            .body;
    };
    EXPECT_EQ(ask("13700000001", "198.51.100.1")["message"], "1");
    EXPECT_EQ(ask("13700000002", "198.51.100.2")["message"], "1");
    EXPECT_EQ(ask("13700000003", "198.51.100.3")["cause"], "当前网络获取验证码过于频繁，请一小时后再试");
    // The third octet differs, so this client belongs to another /24 and isn't held up by the full
    // one.
    EXPECT_EQ(ask("13700000004", "198.51.101.1")["message"], "1");
}

TEST(SmsOutbox, TheAddressLimitReachesTheApp) {
    // Without forwarded addresses, the requests share one client address, so different phone
    // numbers still use up the same allowance of two.
    FlowServer few([](http::Settings& st) { st.codeTextsPerAddressHour = 2; });
    for (const char* phone : {"13700000001", "13700000002"})
        EXPECT_EQ(few.get("customer_sendMessage", {{"phoneNum", phone}, {"msg", regText("0000")}}).body["message"],
                  "1");
    EXPECT_EQ(few.get("customer_sendMessage", {{"phoneNum", "13700000003"}, {"msg", regText("0000")}}).body["cause"],
              "获取验证码过于频繁，请一小时后再试");
}

TEST_F(SmsGate, OutboxPageEscapesTexts) {
    // A name typed into an address reaches an order text and the page; it must stay text.
    s.store().db.write([&](store::Connection& c) {
        // The order itself has to change, since a text whose name or address differs from the
        // order is refused before it reaches the outbox.
        c.prepare("UPDATE orderform SET contact_name = '<script>x</script>', addr = 'a' WHERE id = ?")
            .with(f.paidOrder)
            .run();
    });
    std::string msg =
        "【Sorvia】Tibbun客服提醒您有新订单。 顾客：<script>x</script>,13900000001，地址：a，记得打电话去确认哦！";
    // Stops the test if the text is refused; otherwise the page would lack the script tag simply
    // because the row was missing.
    ASSERT_EQ(send("13900000099", msg, alice).body["message"], "1");
    auto page = s.getPath("/admin/sms");
    EXPECT_EQ(page.raw.find("<script>x"), std::string::npos);
    // Finding the escaped form proves that the name was shown, so the absence checked above is due
    // to escaping and not to omission.
    EXPECT_NE(page.raw.find("&lt;script&gt;x"), std::string::npos);
}

} // namespace
} // namespace orvessa::testing
