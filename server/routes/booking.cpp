// Orders: pricing, booking, and every change of state. The store checks each transition inside
// its transaction; these handlers check who asks.

#include "routes/Routes.h"

#include "store/SessionStore.h"
#include "util/Money.h"

namespace orvessa::routes {

namespace {

// Reads an amount in yuan and gives it in fen, so "12.50" becomes 1250. The 0 returned for a bad
// amount, an earlier failed parameter or an empty optional one looks the same to the caller, so
// the result counts only once c.checked() or c.vars.ok() has passed.
util::Fen money(http::Context& c, const char* name, bool required = true) {
    std::string text = c.vars.text(name, 16, required);
    if (!c.vars.ok() || text.empty()) return 0;
    auto fen = util::parseYuan(text);
    if (!fen) {
        c.vars.fail(std::string("金额无效：") + name);
        return 0;
    }
    return *fen;
}

// The order when the session is its customer's.
std::optional<store::OrderOwner> asOrderCustomer(http::Context& c, std::int64_t orderId) {
    auto owner = c.orderOfSessionUser(orderId);
    // session() is dereferenced without a test of its own, so the owner must be tested first. The
    // role is compared because the look-up alone leaves open which side of the order is asking.
    if (owner && c.session()->role != store::Role::customer) {
        c.refuse(http::kLoginFirst);
        return std::nullopt;
    }
    return owner;
}

// The technician's counterpart of asOrderCustomer. On an empty result callers return without
// answering, so the refusal has to be given by then.
std::optional<store::OrderOwner> asOrderTechnician(http::Context& c, std::int64_t orderId) {
    auto owner = c.orderOfSessionUser(orderId);
    if (owner && c.session()->role != store::Role::technician) {
        c.refuse(http::kLoginFirst);
        return std::nullopt;
    }
    return owner;
}

// An order that has no technician yet fails for every tId. The refusal is given here, so callers
// only return.
bool sameTechnician(http::Context& c, const store::OrderOwner& o, std::int64_t tId) {
    if (o.technicianId && *o.technicianId == tId) return true;
    c.refuse("美疗师与订单不符");
    return false;
}

// Shared by quote, booking and reschedule, so that all three pass on the same lead and number of
// days.
store::StartWindow startWindow(const http::Context& c) { return {c.settings.bookingLead, c.settings.bookingDays}; }

void calculatePrice(http::Context& c) {
    auto start = c.vars.dateTime("time");
    auto base = money(c, "mony");
    auto cId = c.vars.id("cId");
    auto ccId = c.vars.optionalId("ccId");
    if (!c.checked() || !c.asCustomer(cId)) return;
    auto quote = c.store.orderFlow.quote(cId, base, start.seconds(), ccId, startWindow(c));
    if (!quote.ok()) return c.refuse(quote.error());
    c.answer({{"money", util::yuan(quote->total)},
              {"basePrice", util::yuan(quote->base)},
              {"surcharge", util::yuan(quote->surcharge)},
              {"discount", util::yuan(quote->discount)}});
}

void saveOrderform(http::Context& c) {
    store::Booking b;
    b.start = c.vars.dateTime("time").seconds();
    b.technicianId = c.vars.id("tId");
    b.addressId = c.vars.id("addressId");
    b.projectId = c.vars.id("projectId");
    b.customerId = c.vars.id("cId");
    b.customerCouponId = c.vars.optionalId("ccId");
    std::string shown = c.vars.text("mony", 16, false);
    b.isWeixin = c.vars.integer("isWeixin", 0, 1, 0) == 1;
    if (!c.checked()) return;
    // The session is checked inside the booking's transaction, which saves a round trip to the
    // database; the refusals that come before the booking check it here as every operation does.
    auto digest = store::SessionStore::digestOf(c.sessionToken());
    if (!digest) return c.refuse(http::kLoginFirst);
    // The app sends "" when the price never arrived: there is nothing the customer agreed to.
    auto fen = util::parseYuan(shown);
    // This refusal comes before save(), where the session would be checked, so asCustomer runs
    // first: without it a caller who is not logged in would be told about the price instead of the
    // login.
    if (!fen) {
        if (!c.asCustomer(b.customerId)) return;
        return c.refuse("订单金额有误，请重新计算价格");
    }
    b.monyFen = *fen;
    b.window = startWindow(c);
    b.sessionDigest = std::move(digest);
    auto saved = c.store.orderFlow.save(b);
    // A failed session check inside save() comes back as forbidden and gets the same answer as a
    // missing digest above.
    if (!saved.ok() && saved.error().kind == store::Refusal::forbidden) return c.refuse(http::kLoginFirst);
    if (!saved.ok()) return c.refuse(saved.error());
    c.answer({{"orderform", *saved}});
}

// Books without a start, technician or coupon, so no start window is passed. Unlike saveOrderform,
// it checks the session up front.
void saveOnCall(http::Context& c) {
    store::OnCallBooking b;
    b.projectId = c.vars.id("projectId");
    b.addressId = c.vars.id("addressId");
    b.customerId = c.vars.id("cId");
    b.monyFen = money(c, "mony");
    if (!c.checked() || !c.asCustomer(b.customerId)) return;
    auto saved = c.store.orderFlow.saveOnCall(b);
    if (!saved.ok()) return c.refuse(saved.error());
    c.answer({{"orderform", *saved}});
}

} // namespace

void addBookingRoutes(http::Api& api) {
    api.get("orderform_calculatePrice", calculatePrice);
    api.get("orderform_saveOrderform", saveOrderform);
    api.get("orderform_saveOnCallOrderform", saveOnCall);

    // Pays the order from the customer's balance; the work itself is started by
    // orderform_underWay.
    api.get("orderform_beforeStart", [](http::Context& c) {
        auto id = c.vars.id("id");
        if (!c.checked() || !asOrderCustomer(c, id)) return;
        c.answerOrRefuse(c.store.orderFlow.payFromBalance(id));
    });

    // Pays the additional amount from the balance. The customer asks here, so tId is compared with
    // the order's technician, not with the session.
    api.get("orderform_obligationToFinish", [](http::Context& c) {
        auto id = c.vars.id("id");
        auto tId = c.vars.id("tId");
        if (!c.checked()) return;
        auto owner = asOrderCustomer(c, id);
        if (!owner || !sameTechnician(c, *owner, tId)) return;
        c.answerOrRefuse(c.store.orderFlow.payAddMoneyFromBalance(id));
    });

    api.get("orderform_underWay", [](http::Context& c) {
        auto id = c.vars.id("id");
        if (!c.checked() || !asOrderTechnician(c, id)) return;
        c.answerOrRefuse(c.store.orderFlow.start(id, c.settings.startLead));
    });

    api.get("orderform_finishOrderform", [](http::Context& c) {
        auto id = c.vars.id("id");
        auto tId = c.vars.id("tId");
        // Digits as the technician typed them; empty means no additional amount.
        auto add = money(c, "addMoney", false);
        // Both sides are in fen, and an amount equal to the limit passes. With a limit of 50000,
        // "500" parses to 50000 and is accepted, while "500.01" is refused.
        if (c.vars.ok() && add > c.settings.maxAddMoney)
            c.vars.fail("追加金额不能超过" + util::yuanText(c.settings.maxAddMoney) + "元");
        // Three checks work together from here: tId is the session's technician, the order is the
        // session's, and the order's technician is tId.
        if (!c.checked() || !c.asTechnician(tId)) return;
        auto owner = asOrderTechnician(c, id);
        if (!owner || !sameTechnician(c, *owner, tId)) return;
        c.answerOrRefuse(c.store.orderFlow.finish(id, add));
    });

    // Moves a paid order to another start; `oldTime` is the start the customer's page showed.
    api.get("orderform_reschedule", [](http::Context& c) {
        auto id = c.vars.id("id");
        auto from = c.vars.dateTime("oldTime");
        auto to = c.vars.dateTime("time");
        if (!c.checked() || !asOrderCustomer(c, id)) return;
        auto moved = c.store.orderFlow.reschedule({id, from.seconds(), to.seconds(), startWindow(c)});
        if (!moved.ok()) return c.refuse(moved.error());
        c.answer({{"orderform", *moved}});
    });

    // The order's technician cannot cancel through this operation, as the role check refuses him.
    api.get("orderform_cancel", [](http::Context& c) {
        auto id = c.vars.id("id");
        if (!c.checked() || !asOrderCustomer(c, id)) return;
        c.answerOrRefuse(c.store.orderFlow.cancel(id));
    });
}

} // namespace orvessa::routes
