// /admin/sms: the SMS outbox for whoever sits at the server's machine, so a person trying the
// app can read the code that was "sent". Served to loopback clients only, and never through a
// proxy (a proxy on the same machine would make every client look local).

#include "routes/Routes.h"

#include "http/Html.h"
#include "store/Store.h"

#include <httplib.h>

namespace orvessa::routes {

namespace {

bool fromThisMachine(const httplib::Request& req) {
    if (req.has_header("X-Forwarded-For") || req.has_header("Forwarded") || req.has_header("X-Real-IP")) return false;
    const std::string& a = req.remote_addr;
    return a == "127.0.0.1" || a == "::1" || a == "::ffff:127.0.0.1";
}

std::string outboxPage(const std::vector<store::OutboxRow>& rows) {
    using http::htmlEscape;
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<meta http-equiv=\"refresh\" content=\"5\"><title>SMS outbox</title><style>"
        "body{font-family:'Noto Sans CJK SC',sans-serif;margin:16px;color:#333}"
        "table{border-collapse:collapse;width:100%}td,th{border-bottom:1px solid #EEE;padding:6px;text-align:left;"
        "vertical-align:top}th{background:#F5F5F5}"
        "</style></head><body><h1>SMS outbox</h1><p>Newest first; refreshes every 5 s.</p>"
        "<table id=\"outbox\"><tr><th>#</th><th>time</th><th>to</th><th>kind</th><th>state</th><th>text</th></tr>";
    for (const auto& r : rows) {
        html += "<tr><td>" + std::to_string(r.id) + "</td><td>" + util::formatDateTime(r.createdAt) + "</td><td>" +
                htmlEscape(r.phone) + "</td><td>" + htmlEscape(r.templateName) + "</td><td>" + htmlEscape(r.state) +
                "</td><td>" + htmlEscape(r.msg) + "</td></tr>";
    }
    return html + "</table></body></html>\n";
}

} // namespace

void addAdminRoutes(http::Router& server, store::Store& store) {
    server.Get("/admin/sms", [&store](const httplib::Request& req, httplib::Response& res) {
        if (!fromThisMachine(req)) {
            res.status = 403;
            res.set_content("Forbidden\n", "text/plain; charset=utf-8");
            return;
        }
        res.set_header("Cache-Control", "no-store");
        res.set_content(outboxPage(store.sms.recent(200)), "text/html; charset=utf-8");
    });
}

} // namespace orvessa::routes
