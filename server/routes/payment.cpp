// The online payment and recharge pages of a simulated payment service, opened in the system
// browser. A real provider plugs in here: the app asks for the page's link under its session,
// which opens a pending payment with a single-use token, and the provider's confirmation (here
// the confirm link) settles it once. Anyone with a link could settle it, so the simulation
// serves only where a demo or a test turns it on.

#include "routes/Routes.h"

#include "http/Html.h"
#include "util/Money.h"
#include "wire/Limits.h"

namespace orvessa::routes {

namespace {

using http::htmlEscape;

std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" +
           htmlEscape(title) +
           "</title><style>"
           "body{margin:0;font-family:'Noto Sans CJK SC',sans-serif;background:#F5F5F5;color:#333}"
           "header{background:#0ABB64;color:#fff;text-align:center;font-size:18px;padding:14px}"
           ".card{background:#fff;margin:16px;border-radius:10px;padding:18px}"
           ".row{display:flex;justify-content:space-between;padding:8px 0;border-bottom:1px solid #EEE}"
           ".amount{font-size:32px;text-align:center;margin:12px 0;color:#E9656B}"
           "a.btn{display:block;text-align:center;margin:16px;padding:14px;border-radius:26px;text-decoration:none;"
           "font-size:17px}"
           "a.ok{background:#0ABB64;color:#fff}a.no{border:1px solid #0ABB64;color:#0ABB64}"
           "#result{text-align:center;font-size:20px;padding:24px 0}"
           "</style></head><body><header>模拟支付</header>" +
           body + "</body></html>\n";
}

std::string amountText(util::Fen fen) { return "￥" + util::yuanText(fen); }

// Whoever has the link sees the amount and this much of the order: enough to tell two apart.
std::string maskedOrderNum(const std::string& num) {
    if (num.size() <= 4) return "****";
    return num.size() > 8 ? num.substr(0, 4) + "****" + num.substr(num.size() - 4)
                          : "****" + num.substr(num.size() - 4);
}

std::string message(const std::string& text) {
    return page(text, "<div class=\"card\"><p id=\"result\">" + htmlEscape(text) + "</p></div>");
}

bool enabled(http::Context& c) {
    if (c.settings.simulatedPayments) return true;
    c.answerPage(message("在线支付尚未配置，请使用余额支付"), 503);
    return false;
}

std::string checkout(const store::PaymentPage& p) {
    std::string what = p.kind == "recharge" ? "账户余额充值" : p.kind == "addMoney" ? "订单追加金额" : "订单支付";
    std::string rows = "<div class=\"row\"><span>项目</span><span id=\"kind\">" + htmlEscape(what) + "</span></div>";
    if (!p.orderNum.empty())
        rows += "<div class=\"row\"><span>订单号</span><span id=\"orderNum\">" +
                htmlEscape(maskedOrderNum(p.orderNum)) + "</span></div>";

    // The token is letters and digits only; nothing else of the request reaches the links.
    return page(what,
                "<div class=\"card\"><div class=\"amount\" id=\"amount\">" + amountText(p.amountFen) + "</div>" + rows +
                    "</div><a class=\"btn ok\" id=\"confirm\" href=\"orderform_alipayConfirm?token=" + p.token +
                    "\">确认支付</a><a class=\"btn no\" id=\"cancel\" href=\"orderform_alipayCancel?token=" + p.token +
                    "\">取消支付</a>");
}

// The customer a payment's variables name (the order's customer, or cId for a recharge), and
// the payment opened for them; a refusal's cause and page status otherwise.
struct Opening {
    std::optional<std::int64_t> customerId;
    store::Result<store::PaymentPage> opened = store::Error{store::Refusal::invalid, ""};
    int status = 400;
};

bool sessionIsCustomer(http::Context& c, std::int64_t customerId) {
    auto& s = c.session();
    return s && s->role == store::Role::customer && s->id == customerId;
}

// Reads the payment's variables and opens it when the request's session is the customer's they
// name.
Opening openPayment(http::Context& c) {
    Opening o;
    if (c.vars.has("id")) {
        auto id = c.vars.id("id");
        if (!c.vars.ok()) {
            o.opened = store::Error{store::Refusal::invalid, "订单号无效"};
            return o;
        }
        auto owner = c.store.orders.owner(id);
        if (owner) o.customerId = owner->customerId;
        if (!owner || !sessionIsCustomer(c, owner->customerId)) return o;
        o.opened = c.store.orderFlow.openOrderPayment(id, c.settings.paymentLifetime);
        o.status = 409;
        return o;
    }
    auto cId = c.vars.id("cId");
    std::string amount = c.vars.text("money", 16);
    if (!c.vars.ok()) {
        o.opened = store::Error{store::Refusal::invalid, wire::rechargeCause(wire::RechargeFault::notAnAmount)};
        return o;
    }
    o.customerId = cId;
    if (!sessionIsCustomer(c, cId)) return o;
    // The app checks the amount by the same rule before it asks.
    auto check = wire::checkRecharge(amount);
    if (!check.ok()) {
        o.opened = store::Error{store::Refusal::invalid, wire::rechargeCause(check.fault)};
        return o;
    }
    o.opened = c.store.orderFlow.openRecharge(cId, check.fen, c.settings.paymentLifetime);
    return o;
}

// The page. Opened by its token (the link the app asked for), it shows that pending payment;
// by the order or the recharge amount it opens the payment only under its customer's session,
// as the system browser the app opens it in has none: a link anyone could make confirms nothing.
void open(http::Context& c) {
    if (!enabled(c)) return;
    if (c.vars.has("token")) {
        auto pending = c.store.orderFlow.pendingPayment(c.vars.text("token", 64));
        if (!pending.ok()) return c.answerPage(message(pending.error().message), 409);
        return c.answerPage(checkout(*pending));
    }
    auto o = openPayment(c);
    if (!o.customerId || !sessionIsCustomer(c, *o.customerId)) {
        if (!c.vars.ok()) return c.answerPage(message(o.opened.error().message), 400);
        return c.answerPage(message("请在应用中打开支付页面"), 403);
    }
    if (!o.opened.ok()) return c.answerPage(message(o.opened.error().message), o.status);
    c.answerPage(checkout(*o.opened));
}

// The link the app opens in the system browser: the payment opened under the customer's
// session, its single-use token in the link.
void link(http::Context& c) {
    if (!c.settings.simulatedPayments) return c.refuse("在线支付尚未配置，请使用余额支付");
    auto o = openPayment(c);
    if (!c.vars.ok()) return c.refuse(o.opened.error());
    if (!o.customerId || !sessionIsCustomer(c, *o.customerId)) {
        // Someone else's order is answered as a missing one.
        if (c.session() && c.vars.has("id")) return c.refuse("订单不存在");
        return c.refuse(http::kLoginFirst);
    }
    if (!o.opened.ok()) return c.refuse(o.opened.error());
    c.answer({{"url", "orderform_alipay?token=" + o.opened->token}});
}

void confirm(http::Context& c) {
    if (!enabled(c)) return;
    std::string token = c.vars.text("token", 64);
    auto paid = c.store.orderFlow.confirmPayment(token);
    if (!paid.ok()) return c.answerPage(message(paid.error().message), 409);
    const auto& d = *paid;
    if (d.already) return c.answerPage(message("该笔支付已完成，请返回"));
    std::string what = d.kind == "recharge" ? "充值成功" : "支付成功";
    c.answerPage(message(what + " " + amountText(d.amountFen) + "，请返回"));
}

void cancel(http::Context& c) {
    if (!enabled(c)) return;
    std::string token = c.vars.text("token", 64);
    auto cancelled = c.store.orderFlow.cancelPayment(token);
    if (!cancelled.ok()) return c.answerPage(message(cancelled.error().message), 409);
    c.answerPage(message("支付已取消，请返回"));
}

} // namespace

void addPaymentRoutes(http::Api& api) {
    api.get("orderform_alipay", open);
    api.get("orderform_alipayLink", link);
    api.get("orderform_alipayConfirm", confirm);
    api.get("orderform_alipayCancel", cancel);
}

} // namespace orvessa::routes
