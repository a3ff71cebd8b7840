// An on-call order waits for the service to assign a technician and a start: nothing can pay for
// it until then, neither the balance nor the online payment page, and it can still be cancelled.

#include "FlowServer.h"

namespace orvessa::testing {
namespace {

TEST(OnCallPayment, AnOrderWithoutTechnicianCannotBePaidButCanBeCancelled) {
    FlowServer s;
    const Fixture& f = s.fx();
    auto alice = s.login(Fixture::alicePhone);
    auto saved = s.get(
        "orderform_saveOnCallOrderform",
        {{"projectId", str(f.massage60)}, {"addressId", str(f.aliceHome)}, {"cId", str(f.alice)}, {"mony", "198"}},
        alice);
    ASSERT_EQ(saved.body["message"], "1") << saved.raw;
    std::string id = saved.body["orderform"]["id"].is_string() ? saved.body["orderform"]["id"].get<std::string>()
                                                               : saved.body["orderform"]["id"].dump();
    auto balanceBefore = s.balance(Fixture::alicePhone);
    const std::string refused = "该订单尚未安排美疗师，无需支付";

    auto fromBalance = s.get("orderform_beforeStart", {{"id", id}}, alice);
    EXPECT_EQ(fromBalance.body["cause"], refused) << fromBalance.raw;
    auto page = s.getPath("/massagist/orderform_alipay?id=" + id, alice);
    EXPECT_EQ(page.status, 409);
    EXPECT_NE(page.raw.find(refused), std::string::npos) << page.raw;
    EXPECT_EQ(page.raw.find("id=\"confirm\""), std::string::npos) << "the page offers to pay";

    EXPECT_EQ(s.balance(Fixture::alicePhone), balanceBefore);
    EXPECT_EQ(s.orderState(std::stoll(id), alice), "-3");
    EXPECT_EQ(s.get("orderform_cancel", {{"id", id}}, alice).body["message"], "1");
    EXPECT_EQ(s.orderState(std::stoll(id), alice), "-2");
}

} // namespace
} // namespace orvessa::testing
