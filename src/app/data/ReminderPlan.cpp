/*
 * Works out which reminders booked orders call for and which of them to show now. plan makes a
 * reminder for each order and lead time, sorted by time; due takes that list with the same orders
 * and the keys already dealt with. It returns what to show, which keys are finished and when the
 * next one falls. All times are minute counts as LocalTime uses them.
 */
#include "app/data/ReminderPlan.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "app/data/LocalTime.h"

namespace app::reminders {

namespace {

struct Lead {
    int hours;
    const char* when; // how far ahead, as the notice says it
};

constexpr Lead kCustomerLeads[] = {{24, "明天"}, {2, "2小时后"}};
constexpr Lead kTechnicianLeads[] = {{2, "2小时后"}};

} // namespace

std::string wallClock(std::int64_t minutes) {
    const auto t = LocalTime::fromMinutes(minutes);
    return fmt::format("{} {:02}:{:02}", t.date.padded(), t.hour, t.minute);
}

std::vector<Reminder> plan(const std::vector<Booked>& orders, Role role) {
    std::vector<Reminder> out;
    for (const auto& o : orders) {
        const auto& leads = role == Role::customer
                                ? std::vector<Lead>(std::begin(kCustomerLeads), std::end(kCustomerLeads))
                                : std::vector<Lead>(std::begin(kTechnicianLeads), std::end(kTechnicianLeads));
        for (const auto& lead : leads) {
            Reminder r;
            r.at = o.start - lead.hours * 60;
            // The start is part of the key, so an order moved to another time gets fresh keys and
            // is reminded again. For start 10000, the 2-hour reminder is at 9880 with a key ending
            // in "@10000-2h".
            r.key = o.id + "@" + std::to_string(o.start) + "-" + std::to_string(lead.hours) + "h";
            r.orderId = o.id;
            r.title = role == Role::customer ? "预约提醒" : "服务提醒";
            r.body = (lead.hours == 24 ? std::string("您预约的") : std::string("您的")) + o.title + "将于" +
                     wallClock(o.start) + "开始（" + lead.when + "）" + (o.with.empty() ? "" : "，" + o.with) + "。";
            out.push_back(std::move(r));
        }
    }
    // due relies on this order to keep the latest reminder of an order.
    std::sort(out.begin(), out.end(), [](const Reminder& a, const Reminder& b) { return a.at < b.at; });
    return out;
}

Due due(const std::vector<Reminder>& all, const std::vector<Booked>& orders, std::int64_t now,
        const std::set<std::string>& done) {
    std::map<std::string, const Booked*> byId;
    for (const auto& o : orders) byId[o.id] = &o;
    Due d;
    // The latest reminder of each order whose time has come.
    std::map<std::string, const Reminder*> latest;
    for (const auto& r : all) {
        auto it = byId.find(r.orderId);
        // Reminders whose order is no longer listed are passed over without being marked done.
        if (it == byId.end() || done.count(r.key)) continue;
        const Booked& o = *it->second;
        if (r.at < o.placed || now >= o.start) {
            // Never shown: before the booking, or the service has begun.
            if (now >= r.at) d.done.push_back(r.key);
            continue;
        }
        // A reminder exactly at now is already due; only later ones compete for next.
        if (r.at > now) {
            if (!d.next || r.at < *d.next) d.next = r.at;
            continue;
        }
        // `all` is earliest first: a later one passes over the one kept so far.
        auto& slot = latest[r.orderId];
        // The earlier one is finished without being shown. With start 10000 and now 9900, the
        // reminders at 8560 and 9880 have both come, and only the second appears.
        if (slot) d.done.push_back(slot->key);
        slot = &r;
    }
    for (const auto& [id, r] : latest) {
        d.now.push_back(*r);
        d.done.push_back(r->key);
    }
    return d;
}

} // namespace app::reminders
