// Every operation that acts for a user refuses without a session and with another user's.

#include "TestServer.h"

namespace orvessa::testing {
namespace {

class Access : public ServerSuite {};

struct Scoped {
    const char* operation;
    Vars vars;
    enum Owner { alice, near } owner;
};

std::vector<Scoped> scopedOperations(const Fixture& f) {
    auto s = [](std::int64_t v) { return std::to_string(v); };
    return {
        {"customer_findByTechnician", {{"tId", s(f.near)}}, Scoped::near},
        {"technician_showCollectedTechnicians", {{"cId", s(f.alice)}}, Scoped::alice},
        {"technician_findIncomeAndRanking", {{"id", s(f.near)}}, Scoped::near},
        {"projectkk_findProjectByCollection", {{"cId", s(f.alice)}}, Scoped::alice},
        {"collection_isCollected", {{"cId", s(f.alice)}, {"tId", s(f.near)}}, Scoped::alice},
        {"orderform_findById", {{"id", s(f.paidOrder)}}, Scoped::alice},
        {"orderform_pageQueryByCustomerAndState", {{"cId", s(f.alice)}, {"state", "-1"}}, Scoped::alice},
        {"orderform_pageQueryByTechnicianAndState", {{"tId", s(f.near)}, {"state", "-1"}}, Scoped::near},
        {"orderform_findCurrentOrderform", {{"tId", s(f.near)}, {"rows", "20"}}, Scoped::near},
        {"comment_findCommentByOrderformId", {{"orderformId", s(f.finishedOrder)}}, Scoped::alice},
        {"coupons_showViableCouponses", {{"cId", s(f.alice)}}, Scoped::alice},
        {"coupons_showUsedCouponses", {{"cId", s(f.alice)}}, Scoped::alice},
        {"coupons_showOutOfDateCouponses", {{"cId", s(f.alice)}}, Scoped::alice},
        {"address_showAddresses", {{"cId", s(f.alice)}}, Scoped::alice},
    };
}

TEST_F(Access, UserScopedOperationsNeedTheirOwnersSession) {
    std::string garbage = "orvessa_session=00000000000000000000000000000000";
    for (auto& op : scopedOperations(fx())) {
        const std::string& owner = op.owner == Scoped::alice ? aliceCookie() : nearCookie();
        // Someone else of the same role, someone of the other role with no part in it, a made-up token.
        const std::string& sameRole = op.owner == Scoped::alice ? bobCookie() : dayShiftCookie();
        const std::string& otherRole = op.owner == Scoped::alice ? dayShiftCookie() : aliceCookie();
        // Another's order is answered as a missing one to anyone logged in.
        std::string name = op.operation;
        bool ofAnOrder = name == "orderform_findById" || name == "comment_findCommentByOrderformId";
        for (const std::string* cookie : std::vector<const std::string*>{&sameRole, &otherRole, &garbage}) {
            auto a = server().get(op.operation, op.vars, *cookie);
            EXPECT_EQ(a.body["message"], "0") << op.operation << " with " << *cookie;
            EXPECT_EQ(a.body["cause"], ofAnOrder && cookie != &garbage ? "订单不存在" : "请先登录") << op.operation;
        }
        auto none = server().get(op.operation, op.vars);
        EXPECT_EQ(none.body["cause"], "请先登录") << op.operation;
        auto mine = server().get(op.operation, op.vars, owner);
        EXPECT_EQ(mine.body["message"], "1") << op.operation << ": " << mine.raw;
    }
}

TEST_F(Access, PublicOperationsNeedNoSession) {
    auto s = [](std::int64_t v) { return std::to_string(v); };
    std::vector<std::pair<const char*, Vars>> open = {
        {"picture_findByType", {{"type", "1"}}},
        {"city_findAll", {}},
        {"customer_testPhoneNumIsExist", {{"phoneNum", "13700000000"}}},
        {"technician_findTechnicianByProjectkk", {{"cityId", "sh"}}},
        {"technician_findById", {{"id", s(fx().near)}}},
        {"technician_testNextFourDay", {{"id", s(fx().near)}, {"date", "2015-03-08"}}},
        {"technician_queryPlanByDate", {{"id", s(fx().near)}, {"projectTime", "60"}, {"date", "2015-03-08"}}},
        {"kind_pageQuery", {{"cityId", "sh"}}},
        {"projectkk_pageQueryByKindId", {{"kId", s(fx().kind)}}},
        {"projectkk_findProjectByTechnicianId", {{"tId", s(fx().near)}}},
        {"projectkk_findById", {{"id", s(fx().massage)}}},
        {"project_pageQueryByPkId", {{"pkId", s(fx().massage)}}},
        {"comment_findCommentByTechnicianId", {{"tId", s(fx().near)}}},
        {"comment_queryAppraise", {{"tId", s(fx().near)}}},
        {"notice_findAll", {}},
        {"notice_findById", {{"id", s(fx().lesson)}}},
    };
    for (auto& [op, vars] : open) EXPECT_EQ(server().get(op, vars).body["message"], "1") << op;
}

TEST_F(Access, ExpiredSessionsAndWrongPasswordsLetNobodyIn) {
    auto wrong = server().get("customer_login.action", {{"phoneNum", Fixture::alicePhone}, {"password", "nope"}});
    EXPECT_EQ(wrong.body["message"], "0");
    EXPECT_EQ(wrong.body["cause"], "手机号或密码错误");
    EXPECT_TRUE(wrong.setCookie.empty());
    auto unknown = server().get("customer_login.action", {{"phoneNum", "13711112222"}, {"password", "x"}});
    EXPECT_EQ(unknown.body["cause"], "手机号或密码错误") << "an unknown number reads like a wrong password";

    std::string cookie = server().login(Fixture::bobPhone);
    Vars vars = {{"cId", std::to_string(fx().bob)}};
    EXPECT_EQ(server().get("address_showAddresses", vars, cookie).body["message"], "1");
    server().setNow(at("2015-05-08 09:00")); // past the 30 days a session lasts
    EXPECT_EQ(server().get("address_showAddresses", vars, cookie).body["cause"], "请先登录");
    server().setNow(at("2015-03-08 09:00"));
}

TEST_F(Access, LogoutEndsTheSessionAndAUserHoldsAFewAtMost) {
    Vars vars = {{"cId", std::to_string(fx().bob)}};
    std::string cookie = server().login(Fixture::bobPhone);
    ASSERT_EQ(server().get("address_showAddresses", vars, cookie).body["message"], "1");
    auto out = server().get("customer_logout", {}, cookie);
    EXPECT_EQ(out.body["message"], "1");
    EXPECT_NE(out.setCookie.find("Max-Age=0"), std::string::npos) << out.setCookie;
    EXPECT_EQ(server().get("address_showAddresses", vars, cookie).body["cause"], "请先登录");
    // Without a session, or with one that ended, there is nothing to end.
    EXPECT_EQ(server().get("customer_logout").body["message"], "1");
    EXPECT_EQ(server().get("customer_logout", {}, cookie).body["message"], "1");

    // Five live logins at most (the default): a sixth ends the oldest, the others stay.
    const auto start = at("2015-03-08 09:00");
    std::vector<std::string> cookies;
    for (int i = 0; i < 6; ++i) {
        server().setNow(start + i);
        cookies.push_back(server().login(Fixture::bobPhone));
    }
    server().setNow(start);
    EXPECT_EQ(server().get("address_showAddresses", vars, cookies[0]).body["cause"], "请先登录");
    for (std::size_t i = 1; i < cookies.size(); ++i)
        EXPECT_EQ(server().get("address_showAddresses", vars, cookies[i]).body["message"], "1") << i;
    // The suite's own session of Bob was among those ended.
    bobCookie() = cookies.back();
}

} // namespace
} // namespace orvessa::testing
