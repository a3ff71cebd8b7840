#include "sms/SmsGate.h"

#include "sms/SmsSender.h"
#include "sms/SmsTemplates.h"

#include <spdlog/spdlog.h>

namespace orvessa::sms {

namespace {

constexpr const char* kNotTemplate = "短信内容不符合模板";
constexpr const char* kNotReceiver = "不能向该号码发送此短信";

std::string purposeOf(TextKind k) { return k == TextKind::registrationCode ? "regist" : "reset"; }

bool mayReceive(store::Store& store, const http::Settings& settings, const store::SessionUser& customer, Receivers who,
                const std::string& phone) {
    if (who == Receivers::customer) {
        auto record = store.customers.record(customer.id);
        return record && record->value("phoneNum", "") == phone;
    }
    return phone == settings.operatorMobile || store.sms.isOrderPeer(customer.id, phone);
}

} // namespace

std::string maskedPhone(const std::string& phone) {
    if (phone.size() != 11) return "****";
    return phone.substr(0, 3) + "****" + phone.substr(7);
}

GateResult relay(store::Store& store, const http::Settings& settings, const std::optional<store::SessionUser>& session,
                 const std::string& phone, const std::string& msg) {
    GateResult r;
    auto matched = matchText(msg);
    if (!matched) {
        r.cause = kNotTemplate;
        return r;
    }
    store::NewText text{phone, msg, kindName(matched->kind), session};
    Receivers who = receiversOf(matched->kind);
    store::Relay outcome = store::Relay::queued;
    if (who == Receivers::anyNumber) {
        outcome = store.sms.queueCode(text, matched->holes.at(0), purposeOf(matched->kind), r.outboxId);
    } else if (who == Receivers::passwordChanged) {
        outcome = store.sms.queuePasswordChanged(text, r.outboxId);
    } else {
        if (!session || session->role != store::Role::customer) {
            r.cause = "请先登录";
            return r;
        }
        if (!mayReceive(store, settings, *session, who, phone))
            outcome = store::Relay::notAllowed;
        else
            r.outboxId = store.sms.queue(text);
    }
    switch (outcome) {
        case store::Relay::tooSoon:
            r.cause = "发送过于频繁，请稍后再试";
            return r;
        case store::Relay::tooMany:
            r.cause = "该号码接收验证码过多，请一小时后再试";
            return r;
        case store::Relay::notAllowed:
            r.cause = kNotReceiver;
            return r;
        case store::Relay::queued:
            break;
    }
    r.relayed = true;
    // Code texts are logged without their text: the code is a secret until it is used.
    if (isCode(matched->kind))
        spdlog::info("sms #{} {} to {}", r.outboxId, text.templateName, maskedPhone(phone));
    else
        spdlog::info("sms #{} {} to {}: {}", r.outboxId, text.templateName, maskedPhone(phone), msg);
    if (settings.smsSender) {
        bool sent = false;
        try {
            sent = settings.smsSender->deliver({r.outboxId, phone, msg, text.templateName});
        } catch (const std::exception& e) { spdlog::warn("sms #{} could not be delivered: {}", r.outboxId, e.what()); }
        store.sms.markDelivered(r.outboxId, sent);
    }
    return r;
}

} // namespace orvessa::sms
