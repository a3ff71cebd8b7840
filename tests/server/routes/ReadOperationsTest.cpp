// Each read operation's main answer, field by field, on the fixture.

#include "TestServer.h"

namespace orvessa::testing {
namespace {

// Asks the server for each read operation and compares the answer with the fixture's records, down
// to whether a value is text, a number, null or absent. Most requests pass through one helper,
// which checks the success marks and hands back the body for the field checks. Operations on a
// person's own data are sent with that person's session cookie, public ones without. List sizes
// are asserted before rows are indexed, so a short list ends the test there.
class ReadOperations : public ServerSuite {
protected:
    static std::string id(std::int64_t v) { return std::to_string(v); }
    // Expects status 200 and message "1", but without stopping: the body is returned even when a
    // check fails. A missing message reads as empty text and so counts as a failure. Tests that
    // expect another message call the server directly.
    json ok(const std::string& op, const Vars& vars = {}, const std::string& cookie = "") {
        auto a = server().get(op, vars, cookie);
        EXPECT_EQ(a.status, 200) << op;
        EXPECT_EQ(a.body.value("message", ""), "1") << op << ": " << a.raw;
        return a.body;
    }
};

TEST_F(ReadOperations, PicturesByTypeCarryTheirTypesFields) {
    auto opening = ok("picture_findByType", {{"type", "0"}})["pictures"];
    ASSERT_EQ(opening.size(), 2u);
    EXPECT_EQ(opening[0]["url"], "images/picture/guide1.jpg");
    // Type 0 pictures are told apart by isStatic, type 1 pictures carry picurl. A banner without a
    // target has empty text there, not null.
    EXPECT_EQ(opening[0]["isStatic"], 0);
    EXPECT_EQ(opening[1]["isStatic"], 1);
    auto banners = ok("picture_findByType", {{"type", "1"}})["pictures"];
    ASSERT_EQ(banners.size(), 2u);
    EXPECT_EQ(banners[0]["picurl"], "https://example.com/a");
    EXPECT_EQ(banners[1]["picurl"], "");
}

TEST_F(ReadOperations, CitiesWithoutAnyQuery) {
    auto a = server().getPath("/massagist/city_findAll");
    ASSERT_EQ(a.body["message"], "1");
    // Compares the whole array, so the order of the cities and the absence of further fields are
    // checked too.
    EXPECT_EQ(a.body["cityList"], json::parse(R"([{"id":"sh","name":"上海"},{"id":"bj","name":"北京"}])"));
}

TEST_F(ReadOperations, LoginAnswersTheRoleAndRecordAndSetsAnHttpOnlyCookie) {
    auto a =
        server().get("customer_login.action", {{"phoneNum", Fixture::alicePhone}, {"password", Fixture::password}});
    ASSERT_EQ(a.body["message"], "1") << a.raw;
    EXPECT_EQ(a.body["type"], "customer");
    auto& c = a.body["customer"];
    EXPECT_EQ(c["id"], id(fx().alice));
    EXPECT_EQ(c["phoneNum"], Fixture::alicePhone);
    EXPECT_EQ(c["name"], "Alice");
    EXPECT_EQ(c["sex"], "女");
    // The balance is a JSON number in yuan, not text and not fen.
    EXPECT_EQ(c["balance"], 123.45);
    EXPECT_TRUE(c["photo"].is_null());
    // Searches the raw answer rather than one field, so a hash under whatever name would be found:
    // an encoded Argon2 hash names its algorithm at the start.
    EXPECT_EQ(a.raw.find("argon"), std::string::npos) << "the hash never leaves the server";
    EXPECT_NE(a.setCookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(a.setCookie.find("orvessa_session="), std::string::npos);

    // The same operation logs technicians in. The type field says which role answered, and the
    // record stands under a key of that name.
    auto t = server().get("customer_login.action", {{"phoneNum", Fixture::nearPhone}, {"password", Fixture::password}});
    ASSERT_EQ(t.body["message"], "1");
    EXPECT_EQ(t.body["type"], "technician");
    auto& r = t.body["technician"];
    EXPECT_EQ(r["id"], id(fx().near));
    EXPECT_EQ(r["phoneNum"], Fixture::nearPhone);
    EXPECT_EQ(r["starLevel"], 5);
    EXPECT_EQ(r["serverRange"], "杨浦区");
    EXPECT_TRUE(r["workTime"].get<std::string>().starts_with("10:00,10:30"));
    EXPECT_FALSE(r.contains("passwordHash"));
}

TEST_F(ReadOperations, PhoneNumberCheckSaysOneForAFreeNumber) {
    // "1" means the number is free, which the helper also takes for success. A used number answers
    // "0", so the loop below has to go round the helper.
    EXPECT_EQ(ok("customer_testPhoneNumIsExist", {{"phoneNum", "13700000000"}})["message"], "1");
    for (const char* used : {Fixture::alicePhone, Fixture::nearPhone})
        EXPECT_EQ(server().get("customer_testPhoneNumIsExist", {{"phoneNum", used}}).body["message"], "0") << used;
}

TEST_F(ReadOperations, TechnicianSeesHisCustomersWithTimesAndLastService) {
    auto rows = ok("customer_findByTechnician", {{"page", "1"}, {"rows", "100"}, {"tId", id(fx().near)}},
                   nearCookie())["pagination"]["rows"];
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "Alice");
    EXPECT_EQ(rows[0]["phoneNum"], Fixture::alicePhone);
    // Alice also has a paid order with this technician that is still to be served, yet the count
    // is 1: only served orders count.
    EXPECT_EQ(rows[0]["times"], 1);
    EXPECT_EQ(rows[0]["lastServeDate"], "2015-03-08T08:00:00");
    // Bob's orders with this technician are unpaid or under way: listed, nothing served yet.
    auto other = ok("customer_findByTechnician", {{"tId", id(fx().dayShift)}}, dayShiftCookie())["pagination"]["rows"];
    ASSERT_EQ(other.size(), 1u);
    EXPECT_TRUE(other[0]["name"].is_null());
    EXPECT_EQ(other[0]["times"], 0);
    EXPECT_TRUE(other[0]["lastServeDate"].is_null());
}

TEST_F(ReadOperations, TechnicianDetailWithDistance) {
    auto t =
        ok("technician_findById", {{"id", id(fx().near)}, {"longitude", "121.5"}, {"latitude", "31.3"}})["technician"];
    EXPECT_EQ(t["id"], id(fx().near));
    EXPECT_EQ(t["name"], "近处");
    EXPECT_EQ(t["phoneNum"], Fixture::nearPhone);
    EXPECT_EQ(t["photo"], "images/technician/1.jpg");
    EXPECT_EQ(t["starLevel"], 5);
    EXPECT_EQ(t["orderCount"], 12);
    EXPECT_EQ(t["introduce"], "近处的简介");
    // The tolerance leaves room for the way the distance is computed; the test fixes its size, not
    // the formula.
    EXPECT_NEAR(t["distance"].get<double>(), 1171, 15);
    auto unrated = ok("technician_findById", {{"id", id(fx().dayShift)}})["technician"];
    // No rating is null, not zero stars.
    EXPECT_TRUE(unrated["starLevel"].is_null());
}

TEST_F(ReadOperations, TechniciansOfACityNearestFirst) {
    auto p = ok(
        "technician_findTechnicianByProjectkk",
        {{"cityId", "sh"}, {"page", "1"}, {"rows", "50"}, {"longitude", "121.5"}, {"latitude", "31.3"}})["pagination"];
    auto& rows = p["rows"];
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(p["total"], 3);
    // Distances are taken from the point sent. The first technician is at 0, the second about 1171
    // away by the detail test, which sends the same point.
    EXPECT_EQ(rows[0]["id"], id(fx().facialOnly));
    EXPECT_EQ(rows[0]["distance"], 0);
    EXPECT_EQ(rows[1]["id"], id(fx().near));
    EXPECT_EQ(rows[2]["id"], id(fx().dayShift));
    for (auto& r : rows)
        for (const char* field : {"id", "name", "photo", "starLevel", "orderCount", "distance"})
            EXPECT_TRUE(r.contains(field)) << field;
}

TEST_F(ReadOperations, FourDaysFromTheServersToday) {
    // The day goes out without its leading zero, while the answer pads it. The four dates include
    // today: the 8th to the 11th.
    auto dates = ok("technician_testNextFourDay", {{"id", id(fx().near)}, {"date", "2015-03-8"}})["dates"];
    EXPECT_EQ(dates, json::parse(R"(["2015-03-08","2015-03-09","2015-03-10","2015-03-11"])"));
}

TEST_F(ReadOperations, CollectedTechniciansAndProjects) {
    auto techs = ok("technician_showCollectedTechnicians", {{"page", "1"}, {"rows", "100"}, {"cId", id(fx().alice)}},
                    aliceCookie())["pagination"]["rows"];
    ASSERT_EQ(techs.size(), 1u);
    EXPECT_EQ(techs[0]["id"], id(fx().near));
    EXPECT_EQ(techs[0]["orderCount"], 12);
    EXPECT_EQ(techs[0]["starLevel"], 5);
    EXPECT_EQ(techs[0]["photo"], "images/technician/1.jpg");
    auto projects =
        ok("projectkk_findProjectByCollection", {{"cId", id(fx().alice)}}, aliceCookie())["pagination"]["rows"];
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0]["id"], id(fx().massage));
    EXPECT_EQ(projects[0]["weipic"], "images/projectkk/p1w.jpg");
    auto none = ok("projectkk_findProjectByCollection", {{"cId", id(fx().bob)}}, bobCookie())["pagination"];
    // A customer with nothing collected gets an empty array and a total of 0, still with message
    // "1".
    EXPECT_EQ(none["rows"], json::array());
    EXPECT_EQ(none["total"], 0);
}

TEST_F(ReadOperations, IncomeAndRankings) {
    auto a = ok("technician_findIncomeAndRanking", {{"id", id(fx().near)}}, nearCookie());
    // Only the finished order counts as income. The paid but unserved one of 288.5 would have made
    // this 486.5.
    EXPECT_EQ(a["dayIncome"], 198);
    EXPECT_EQ(a["monthIncome"], 198);
    EXPECT_EQ(a["monthRanking"], 1);
    EXPECT_EQ(a["lastMonthRanking"], 1);
    EXPECT_EQ(a["totalRanking"], 1);
    auto b = ok("technician_findIncomeAndRanking", {{"id", id(fx().dayShift)}}, dayShiftCookie());
    EXPECT_EQ(b["dayIncome"], 0);
    // No income still gets a rank, the one behind the technician who earned something.
    EXPECT_EQ(b["monthRanking"], 2);
}

TEST_F(ReadOperations, Catalogue) {
    auto kinds = ok("kind_pageQuery", {{"page", "1"}, {"rows", "100"}, {"cityId", "sh"}})["pagination"]["rows"];
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[0]["id"], id(fx().kind));
    EXPECT_EQ(kinds[0]["name"], "全身按摩");
    EXPECT_EQ(kinds[0]["picture"], "images/kind/1.jpg");
    // The city narrows the list: two kinds in one city, one in the other.
    EXPECT_EQ(ok("kind_pageQuery", {{"cityId", "bj"}})["pagination"]["rows"].size(), 1u);
    // The total counts the city's kinds whatever the page shows, a page past the end too.
    for (const char* page : {"1", "2", "3"}) {
        // With one row a page, the two kinds fill pages 1 and 2, and page 3 is empty with the
        // total still 2.
        auto p = ok("kind_pageQuery", {{"page", page}, {"rows", "1"}, {"cityId", "sh"}})["pagination"];
        EXPECT_EQ(p["total"], 2) << page;
        EXPECT_EQ(p["rows"].size(), std::string(page) == "3" ? 0u : 1u) << page;
    }

    // No `page` is sent here.
    auto projects = ok("projectkk_pageQueryByKindId", {{"kId", id(fx().kind)}, {"rows", "100"}})["pagination"]["rows"];
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0]["id"], id(fx().massage));
    EXPECT_EQ(projects[0]["name"], "中式推拿");
    EXPECT_EQ(projects[0]["weipic"], "images/projectkk/p1w.jpg");

    auto offered = ok("projectkk_findProjectByTechnicianId",
                      {{"tId", id(fx().near)}, {"rows", "100"}, {"page", "1"}})["pagination"]["rows"];
    ASSERT_EQ(offered.size(), 1u);
    // The project and the kind nested in it each carry a sequence of their own.
    EXPECT_EQ(offered[0]["sequence"], 1);
    EXPECT_EQ(offered[0]["kind"]["sequence"], 1);

    auto detail = ok("projectkk_findById", {{"id", id(fx().massage)}})["project"];
    EXPECT_EQ(detail["name"], "中式推拿");
    // The description is passed on with its text and picture marks in place; the server does not
    // resolve them.
    EXPECT_EQ(detail["descriptionText"], "@text好##p1a.jpg");
    EXPECT_EQ(detail["picture"], "images/projectkk/p1.jpg");
    EXPECT_EQ(detail["weipic"], "images/projectkk/p1w.jpg");

    auto durations = ok("project_pageQueryByPkId",
                        {{"pkId", id(fx().massage)}, {"rows", "20"}, {"page", "1"}})["pagination"]["rows"];
    // Time and price are text here, and 288.5 has no padding zero. Comparing the whole array also
    // fixes the order, 60 minutes before 90.
    EXPECT_EQ(durations, json::parse("[{\"id\":\"" + id(fx().massage60) +
                                     "\",\"time\":\"60\",\"price\":\"198\"},"
                                     "{\"id\":\"" +
                                     id(fx().massage90) + "\",\"time\":\"90\",\"price\":\"288.5\"}]"));
}

TEST_F(ReadOperations, IsCollectedForProjectsAndTechnicians) {
    // The key decides what is looked up: pkId asks about a project, tId about a technician. Each
    // is tried with one that Alice collected and one that she did not, and the answer is text, "1"
    // or "0".
    struct Case {
        const char* key;
        std::int64_t value;
        const char* expected;
    } cases[] = {
        {"pkId", fx().massage, "1"}, {"pkId", fx().facial, "0"}, {"tId", fx().near, "1"}, {"tId", fx().dayShift, "0"}};
    for (auto& c : cases)
        EXPECT_EQ(
            ok("collection_isCollected", {{"cId", id(fx().alice)}, {c.key, id(c.value)}}, aliceCookie())["isCollected"],
            c.expected)
            << c.key << " " << c.value;
}

TEST_F(ReadOperations, OrderRecord) {
    auto o = ok("orderform_findById", {{"id", id(fx().paidOrder)}}, aliceCookie())["orderform"];
    EXPECT_EQ(o["id"], id(fx().paidOrder));
    EXPECT_EQ(o["orderNum"], "N1");
    // The state is text, although it looks like a number.
    EXPECT_EQ(o["state"], "-1");
    EXPECT_EQ(o["name"], "Alice");
    EXPECT_EQ(o["phone"], Fixture::alicePhone);
    EXPECT_EQ(o["time"], "2015-03-08T14:00:00");
    EXPECT_EQ(o["addr"], "上海市 杨浦区 国定路1号");
    // Fields without a value are present as null: the remark here, the additional amount and the
    // coupon below.
    EXPECT_TRUE(o["remark"].is_null());
    // The order's amount is a number, while the price of the project inside it is text.
    EXPECT_EQ(o["mony"], 288.5);
    EXPECT_TRUE(o["addMoney"].is_null());
    EXPECT_TRUE(o["coupons"].is_null());
    ASSERT_EQ(o["projects"].size(), 1u);
    EXPECT_EQ(o["projects"][0]["name"], "中式推拿");
    EXPECT_EQ(o["projects"][0]["time"], "90");
    EXPECT_EQ(o["projects"][0]["price"], "288.5");
    ASSERT_EQ(o["technicians"].size(), 1u);
    EXPECT_EQ(o["technicians"][0]["id"], id(fx().near));
    EXPECT_EQ(o["technicians"][0]["name"], "近处");
    EXPECT_EQ(o["technicians"][0]["phoneNum"], Fixture::nearPhone);
    // The order's technician reads it too.
    EXPECT_EQ(ok("orderform_findById", {{"id", id(fx().paidOrder)}}, nearCookie())["orderform"]["id"],
              id(fx().paidOrder));
}

TEST_F(ReadOperations, OrdersByState) {
    // Takes the name of the id parameter as an argument because customers are asked for by cId and
    // technicians by tId. The ids keep the answer's order, so the comparisons check order as well
    // as content.
    auto rowsOf = [&](const char* op, const char* key, std::int64_t who, const char* state, const std::string& cookie) {
        std::vector<std::string> ids;
        auto answer = ok(op, {{"page", "1"}, {"rows", "100"}, {key, id(who)}, {"state", state}}, cookie);
        for (auto& r : answer["pagination"]["rows"]) ids.push_back(r["id"]);
        return ids;
    };
    using V = std::vector<std::string>;
    const char* byCustomer = "orderform_pageQueryByCustomerAndState";
    const char* byTechnician = "orderform_pageQueryByTechnicianAndState";
    EXPECT_EQ(rowsOf(byCustomer, "cId", fx().alice, "-1", aliceCookie()), V{id(fx().paidOrder)});
    EXPECT_EQ(rowsOf(byCustomer, "cId", fx().alice, "-2", aliceCookie()), V{id(fx().cancelledOrder)});
    EXPECT_EQ(rowsOf(byCustomer, "cId", fx().alice, "1", aliceCookie()), V{id(fx().finishedOrder)});
    // A state with no orders is a success with an empty list, since the helper still demands
    // message "1".
    EXPECT_EQ(rowsOf(byCustomer, "cId", fx().alice, "-3", aliceCookie()), V{});
    // Bob's unpaid order is found under "-3", the state in which Alice has none.
    EXPECT_EQ(rowsOf(byCustomer, "cId", fx().bob, "-3", bobCookie()), V{id(fx().bobOrder)});
    EXPECT_EQ(rowsOf(byTechnician, "tId", fx().dayShift, "0", dayShiftCookie()), V{id(fx().underWay)});
    EXPECT_EQ(rowsOf(byTechnician, "tId", fx().near, "-1", nearCookie()), V{id(fx().paidOrder)});
}

TEST_F(ReadOperations, CurrentOrderPrefersTheOneUnderWay) {
    // This technician has an unpaid order as well, and the one under way is chosen.
    EXPECT_EQ(ok("orderform_findCurrentOrderform", {{"rows", "20"}, {"tId", id(fx().dayShift)}},
                 dayShiftCookie())["orderform"]["id"],
              id(fx().underWay));
    // With nothing under way, the paid order is chosen over the finished one.
    EXPECT_EQ(
        ok("orderform_findCurrentOrderform", {{"rows", "20"}, {"tId", id(fx().near)}}, nearCookie())["orderform"]["id"],
        id(fx().paidOrder));
    auto none = ok("orderform_findCurrentOrderform", {{"rows", "20"}, {"tId", id(fx().facialOnly)}},
                   server().login("13900000013"));
    // Without a current order the field is left out altogether, not set to null.
    EXPECT_FALSE(none.contains("orderform"));
}

TEST_F(ReadOperations, Comments) {
    auto ofOrder =
        ok("comment_findCommentByOrderformId", {{"orderformId", id(fx().finishedOrder)}}, aliceCookie())["comments"];
    ASSERT_EQ(ofOrder.size(), 1u);
    EXPECT_EQ(ofOrder[0]["comment"], "很好");
    EXPECT_EQ(ofOrder[0]["credit"], 5);
    EXPECT_EQ(ofOrder[0]["major"], 4);
    EXPECT_EQ(ofOrder[0]["timeKeeping"], 3);
    // An order without comments answers empty text in place of the array, so a reader of this
    // field has to handle both types.
    EXPECT_EQ(ok("comment_findCommentByOrderformId", {{"orderformId", id(fx().paidOrder)}}, aliceCookie())["comments"],
              "");

    auto ofTech = ok("comment_findCommentByTechnicianId", {{"tId", id(fx().near)}})["comments"];
    ASSERT_EQ(ofTech.size(), 1u);
    EXPECT_EQ(ofTech[0]["comment"], "很好");
    EXPECT_EQ(ofTech[0]["time"], "2015-03-08T08:30:00");
    // This list is read without a session, so the customer's number is masked: the first three and
    // last four digits remain.
    EXPECT_EQ(ofTech[0]["customer"]["phoneNum"], "139****0001");
    // A missing photo is empty text here, whereas the login answer gives null for the same
    // customer.
    EXPECT_EQ(ofTech[0]["customer"]["photo"], "");

    auto avg = ok("comment_queryAppraise", {{"tId", id(fx().near)}})["comment"];
    // The technician has one comment, so the averages equal its marks of 5, 4 and 3.
    EXPECT_EQ(avg["credit"], 5.0);
    EXPECT_EQ(avg["major"], 4.0);
    EXPECT_EQ(avg["timeKeeping"], 3.0);
    auto none = ok("comment_queryAppraise", {{"tId", id(fx().dayShift)}})["comment"];
    // With no comments the average is 0, not null.
    EXPECT_EQ(none["credit"], 0.0);
}

TEST_F(ReadOperations, CouponListsSplitCopiesByUseAndExpiry) {
    // The three operations take the same parameters and differ only in which of Alice's copies
    // they return, so one helper serves them all.
    auto list = [&](const char* op) {
        return ok(op, {{"page", "1"}, {"rows", "100"}, {"cId", id(fx().alice)}}, aliceCookie())["pagination"]["rows"];
    };
    auto viable = list("coupons_showViableCouponses");
    ASSERT_EQ(viable.size(), 1u);
    EXPECT_EQ(viable[0]["type"], "0");
    EXPECT_EQ(viable[0]["value"], 20);
    // The limit is a number on this coupon and null on the used one below.
    EXPECT_EQ(viable[0]["lmt"], 100);
    EXPECT_EQ(viable[0]["endTime"], "2015-12-31T23:59:59");
    ASSERT_EQ(viable[0]["customerCouponses"].size(), 1u);
    // The customer's copies are nested inside the coupon they belong to; the copy has an id of its
    // own.
    EXPECT_EQ(viable[0]["customerCouponses"][0]["id"], id(fx().aliceCopyViable));
    // This copy has no end of its own, so null stands here while the coupon above gives the date.
    EXPECT_TRUE(viable[0]["customerCouponses"][0]["endTime"].is_null());

    auto used = list("coupons_showUsedCouponses");
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0]["type"], "1");
    EXPECT_EQ(used[0]["value"], 0.8);
    EXPECT_TRUE(used[0]["lmt"].is_null());
    EXPECT_EQ(used[0]["customerCouponses"][0]["id"], id(fx().aliceCopyUsed));

    auto expired = list("coupons_showOutOfDateCouponses");
    ASSERT_EQ(expired.size(), 1u);
    EXPECT_EQ(expired[0]["customerCouponses"][0]["id"], id(fx().aliceCopyExpired));
    // Here the copy itself has an end, a week before the fixture's day of 8 March 2015, which
    // places it in this list.
    EXPECT_EQ(expired[0]["customerCouponses"][0]["endTime"], "2015-03-01T23:59:59");
}

TEST_F(ReadOperations, AddressesOfTheCustomerOnly) {
    auto rows = ok("address_showAddresses", {{"page", "1"}, {"rows", "100"}, {"cId", id(fx().alice)}},
                   aliceCookie())["pagination"]["rows"];
    ASSERT_EQ(rows.size(), 1u);
    // Compares the whole record, so an additional field in the answer would fail the test as well.
    EXPECT_EQ(rows[0], json({{"id", id(fx().aliceHome)},
                             {"name", "Alice"},
                             {"phoneNum", Fixture::alicePhone},
                             {"addr", "上海市 杨浦区 国定路1号"}}));
}

TEST_F(ReadOperations, Lessons) {
    auto rows = ok("notice_findAll", {{"page", "1"}, {"rows", "100"}})["pagination"]["rows"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["id"], id(fx().lesson));
    EXPECT_EQ(rows[0]["title"], "课程一");
    // The list already carries the full description, the same text that the single lesson returns
    // below.
    EXPECT_EQ(rows[0]["descriptionText"], "@text内容##n1a.jpg");
    EXPECT_EQ(rows[0]["picture"], "images/notice/n1.jpg");
    auto one = ok("notice_findById", {{"id", id(fx().lesson)}})["notice"];
    EXPECT_EQ(one["title"], "课程一");
    EXPECT_EQ(one["descriptionText"], "@text内容##n1a.jpg");
}

TEST_F(ReadOperations, MediaFilesWithTheirContentType) {
    // Uses the HTTP client directly because the test needs a response header and the raw bytes of
    // the body.
    httplib::Client client("127.0.0.1", server().port());
    auto res = client.Get("/massagist/images/technician/1.jpg");
    // The result is empty when the connection fails, so it must be checked before it is
    // dereferenced.
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
    // JPEG data starts with these three bytes, which shows that a picture came back and not an
    // error page.
    EXPECT_EQ(res->body.substr(0, 3), "\xFF\xD8\xFF");
}

} // namespace
} // namespace orvessa::testing
