// The simulated payment pages: off unless turned on; a page shows little of the order, ends after
// its time and is the order's only open one.

#include "FlowServer.h"

#include <regex>

namespace orvessa::testing {
namespace {

// Opens the simulated payment pages over HTTP, with the setting off and then on. The second test
// counts pending payments directly in the store while pages are opened through the server, then
// moves the server's clock and follows the last page's confirm link to see it refused.
TEST(DemoPayments, OffUnlessTurnedOn) {
    FlowServer s([](http::Settings& st) { st.simulatedPayments = false; });
    for (std::string query :
         {"orderform_alipay?id=" + str(s.fx().bobOrder), std::string("orderform_alipay?cId=1&money=1000"),
          std::string("orderform_alipayConfirm?token=0123456789abcdef0123456789abcdef")}) {
        auto page = s.getPath("/massagist/" + query);
        EXPECT_EQ(page.status, 503) << query;
        EXPECT_NE(page.raw.find("在线支付尚未配置"), std::string::npos) << query;
    }
}

TEST(DemoPayments, APageShowsLittleLastsAWhileAndIsTheOrdersOnlyOpenOne) {
    FlowServer s;
    // Counts pending rows of every customer. After 21 order pages and 20 recharge pages the count
    // is 2, so opening a page again does not pile up rows.
    auto rows = [&] {
        return s.store().db.read([](store::Connection& c) {
            auto st = c.prepare("SELECT count(*) FROM payment WHERE state = 'pending'");
            st.step();
            return st.integer(0);
        });
    };
    // A known number makes the mask checkable: the first and last four digits stay, the middle
    // becomes four stars.
    s.store().db.write([&](store::Connection& c) {
        c.prepare("UPDATE orderform SET order_num = '20150308000004' WHERE id = ?").with(s.fx().bobOrder).run();
    });
    auto bob = s.login(Fixture::bobPhone);
    auto open = [&] { return s.getPath("/massagist/orderform_alipay?id=" + str(s.fx().bobOrder), bob); };
    auto page = open();
    EXPECT_NE(page.raw.find("2015****0004"), std::string::npos) << page.raw;
    EXPECT_EQ(page.raw.find("20150308000004"), std::string::npos);
    EXPECT_EQ(page.raw.find("中式推拿"), std::string::npos);
    for (int i = 0; i < 20; ++i) open();
    for (int i = 0; i < 20; ++i) s.getPath("/massagist/orderform_alipay?cId=" + str(s.fx().bob) + "&money=10", bob);
    EXPECT_EQ(rows(), 2);
    // The last page opened works; it ends after its time.
    auto last = open().raw;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(last, m, std::regex("id=\"confirm\" href=\"([^\"]+)\"")));
    s.setNow(at("2015-03-08 09:30:01"));
    auto late = s.getPath("/massagist/" + m[1].str());
    EXPECT_EQ(late.status, 409);
    EXPECT_NE(late.raw.find("已过期"), std::string::npos);
    // Still unpaid: the late confirm changed nothing.
    EXPECT_EQ(s.orderState(s.fx().bobOrder, s.login(Fixture::bobPhone)), "-3");
}

} // namespace
} // namespace orvessa::testing
