#include "sms/SmsGate.h"

#include "sms/SmsSender.h"
#include "sms/SmsTemplates.h"
#include "util/Secrets.h"

#include <spdlog/spdlog.h>

namespace orvessa::sms {

namespace {

constexpr const char* kNotTemplate = "短信内容不符合模板";
constexpr const char* kNotReceiver = "不能向该号码发送此短信";

std::string purposeOf(TextKind k) { return k == TextKind::registrationCode ? "regist" : "reset"; }

bool sameTime(const std::string& hole, const std::optional<util::CivilSeconds>& start) {
    auto t = util::parseDateTime(hole);
    return t && start && t->seconds() == *start;
}

// Whether the text says what the order holds, and the receiver is one the order's text may go to.
bool fits(TextKind kind, const std::vector<std::string>& holes, const store::OrderTextFacts& o,
          const std::string& phone, const std::string& customerPhone, const std::string& operatorMobile) {
    bool toPeer = phone == operatorMobile || (!o.technicianPhone.empty() && phone == o.technicianPhone);
    switch (kind) {
        case TextKind::bookingConfirmed:
            return phone == customerPhone && holes.size() == 3 && holes[0] == o.technicianName &&
                   holes[1] == o.technicianPhone;
        case TextKind::orderCancelled:
            return phone == customerPhone && o.state == -2;
        case TextKind::newOrder:
            // Without the start (the technician's text) or with it (the operator's).
            if (!toPeer || holes.size() < 3 || holes[0] != o.contactName || holes[1] != o.contactPhone) return false;
            if (holes.size() == 3) return holes[2] == o.addr;
            return holes.size() == 4 && sameTime(holes[2], o.startAt) && holes[3] == o.addr;
        case TextKind::orderCancelledPeer:
            return toPeer && o.state == -2 && holes.size() == 4 && holes[0] == o.contactName &&
                   holes[1] == o.contactPhone && sameTime(holes[2], o.startAt) && holes[3] == o.addr;
        // A move's texts name the order's start now and, to the peers, the one it left.
        case TextKind::rescheduled:
            return phone == customerPhone && o.state == -1 && o.previousStartAt && holes.size() == 4 &&
                   sameTime(holes[0], o.startAt) && holes[1] == o.technicianName && holes[2] == o.technicianPhone;
        case TextKind::rescheduledPeer:
            return toPeer && o.state == -1 && holes.size() == 5 && holes[0] == o.contactName &&
                   holes[1] == o.contactPhone && sameTime(holes[2], o.previousStartAt) &&
                   sameTime(holes[3], o.startAt) && holes[4] == o.addr;
        default:
            return false;
    }
}

} // namespace

std::string maskedPhone(const std::string& phone) {
    if (phone.size() != 11) return "****";
    return phone.substr(0, 3) + "****" + phone.substr(7);
}

GateResult relay(store::Store& store, const http::Settings& settings, const std::optional<store::SessionUser>& session,
                 const std::string& phone, const std::string& msg, const std::string& clientAddr) {
    GateResult r;
    auto matched = matchText(msg);
    if (!matched) {
        r.cause = kNotTemplate;
        return r;
    }
    std::string text = msg;
    store::NewText queued{phone, msg, kindName(matched->kind), session, clientAddr};
    Receivers who = receiversOf(matched->kind);
    store::Relay outcome = store::Relay::queued;
    if (who == Receivers::anyNumber) {
        // A reset code is of use only to an account; to any other number it is a text for nothing.
        if (matched->kind == TextKind::resetCode && !store.accounts.phoneInUse(phone)) {
            r.cause = "该手机号尚未注册";
            return r;
        }
        // The number proves itself only with a code the server drew: the digits in the app's
        // text are ignored and never become a code.
        std::string code = util::randomDigits(4);
        text = codeText(matched->kind, code);
        // Where texts really leave, the outbox (a page on this machine) does not show codes.
        queued.msg = settings.smsSender ? maskedCodeText(matched->kind) : text;
        store::CodeTextLimits limits{settings.codeTextsPerAddressHour, settings.codeTextsPerHour,
                                     settings.codeTextsPerNetworkHour};
        outcome = store.sms.queueCode(queued, code, purposeOf(matched->kind), limits, r.outboxId);
    } else if (who == Receivers::passwordChanged) {
        outcome = store.sms.queuePasswordChanged(queued, r.outboxId);
    } else {
        if (!session || session->role != store::Role::customer) {
            r.cause = "请先登录";
            return r;
        }
        auto record = store.customers.record(session->id);
        std::string customerPhone = record ? record->value("phoneNum", "") : "";
        outcome = store::Relay::notAllowed;
        // An order text is the text of one of the customer's orders, to one of its receivers.
        for (const auto& order : store.sms.orderFacts(session->id)) {
            if (!fits(matched->kind, matched->holes, order, phone, customerPhone, settings.operatorMobile)) continue;
            // Each move of an order has its own texts.
            bool move = matched->kind == TextKind::rescheduled || matched->kind == TextKind::rescheduledPeer;
            std::string once = move ? queued.templateName + "@" + std::to_string(order.previousStartAt.value_or(0)) +
                                          "-" + std::to_string(order.startAt.value_or(0))
                                    : "";
            outcome = store.sms.queueOrderText(queued, order.orderId, r.outboxId, once);
            if (outcome == store::Relay::queued) break;
        }
    }
    switch (outcome) {
        case store::Relay::tooSoon:
            r.cause = "发送过于频繁，请稍后再试";
            return r;
        case store::Relay::tooMany:
            r.cause = "该号码接收验证码过多，请一小时后再试";
            return r;
        case store::Relay::addressLimit:
            r.cause = "获取验证码过于频繁，请一小时后再试";
            return r;
        case store::Relay::networkLimit:
            r.cause = "当前网络获取验证码过于频繁，请一小时后再试";
            return r;
        case store::Relay::busy:
            r.cause = "短信服务繁忙，请稍后再试";
            return r;
        case store::Relay::notAllowed:
            r.cause = kNotReceiver;
            return r;
        case store::Relay::repeated:
            // The app sends an order's texts again when it comes back to the order; the
            // receiver has had this one.
            r.relayed = true;
            return r;
        case store::Relay::queued:
            break;
    }
    r.relayed = true;
    // Code texts are logged without their text: the code is a secret until it is used.
    if (isCode(matched->kind))
        spdlog::info("sms #{} {} to {}", r.outboxId, queued.templateName, maskedPhone(phone));
    else
        spdlog::info("sms #{} {} to {}: {}", r.outboxId, queued.templateName, maskedPhone(phone), msg);
    if (settings.smsSender) {
        bool sent = false;
        try {
            sent = settings.smsSender->deliver({r.outboxId, phone, text, queued.templateName});
        } catch (const std::exception& e) { spdlog::warn("sms #{} could not be delivered: {}", r.outboxId, e.what()); }
        store.sms.markDelivered(r.outboxId, sent);
    }
    return r;
}

} // namespace orvessa::sms
