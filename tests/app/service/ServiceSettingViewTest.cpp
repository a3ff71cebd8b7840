// The technician's settings, income, clients and projects pages.

#include "ServiceFixture.h"
#include "app/service/ServiceClientView.h"
#include "app/service/ServiceIncomeView.h"

namespace apptest {
namespace {

namespace api = app::api;

// Checks the pages reached from the technician's home and settings: working hours, income, clients
// and projects. Each test scripts one answer, opens the page through the real buttons and compares
// the texts, the row order or the links handed out. The scripted records mix numbers, numeric
// text, nulls and absent fields, since the pages must cope with all of these. The scripts come
// before the page opens, because it loads its data while opening.
class TechnicianPages : public ServiceFixture {
protected:
    // Goes through the settings page, and the final runOut lets the chosen page slide in and load.
    void openFromSettings(const char* entry) {
        openWorkspace();
        openFromHome("settingBtn");
        tapOn(std::string("ServiceSettingView.myPage.") + entry);
        runOut();
    }
};

TEST_F(TechnicianPages, SettingsShowTheAreaAndTheWorkingHours) {
    struct Case {
        const char* workTime;
        const char* shown;
    };
    const Case cases[] = {{"10:00,10:30,11:00,21:30", "10:00-21:30"}, {"09:00", "09:00-09:00"}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.workTime);
        // The call needs its qualifier, because the new variable already hides the fixture's
        // function of the same name within its own initialiser.
        auto me = ServiceFixture::me();
        me["workTime"] = c.workTime;
        // From the second case on, this logs the previous technician out first, so the settings
        // are built from the changed record.
        openWorkspace(me);
        openFromHome("settingBtn");
        EXPECT_EQ(h().text("ServiceSettingView.myPage.titleBar.titleTxt"), "我的设置");
        EXPECT_EQ(h().text("ServiceSettingView.myPage.areaTxt"), "杨浦区");
        EXPECT_EQ(h().text("ServiceSettingView.myPage.timeTxt"), c.shown);
    }
}

TEST_F(TechnicianPages, IncomeShowsTheFieldsAsSent) {
    // Text and numbers are mixed on purpose. Both are shown as they come, without a currency sign
    // or added decimals.
    http->on(api::technician_findIncomeAndRanking)
        .json({{"message", "1"},
               {"dayIncome", "198"},
               {"monthIncome", 1234.5},
               {"monthRanking", 3},
               {"lastMonthRanking", "12"},
               {"totalRanking", 7}});
    openWorkspace();
    openFromHome("incomeBtn");
    EXPECT_EQ(http->last(api::technician_findIncomeAndRanking)->var("id"), "3");
    const std::pair<const char*, const char*> shown[] = {{"todayIncomeTxt", "198"},
                                                         {"monthIncomeTxt", "1234.5"},
                                                         {"curRankTxt", "3"},
                                                         {"lastRankTxt", "12"},
                                                         {"totalRank", "7"}};
    for (auto [field, text] : shown) EXPECT_EQ(h().text(std::string("ServiceIncomeView.myPage.") + field), text);
}

TEST_F(TechnicianPages, RefusedIncomeLeavesTheTextsEmpty) {
    // The refusal still carries an income, so the empty text proves that the message is looked at
    // before the fields.
    http->on(api::technician_findIncomeAndRanking).json({{"message", "0"}, {"dayIncome", "198"}});
    openWorkspace();
    openFromHome("incomeBtn");
    EXPECT_EQ(h().text("ServiceIncomeView.myPage.todayIncomeTxt"), "");
}

TEST_F(TechnicianPages, ClientsInBothOrdersAndTheirCallsAndTexts) {
    // The second client has no name and sends the visits as text, the third has neither visits nor
    // a date, and the fourth has a number that cannot be dialled.
    http->on(api::customer_findByTechnician)
        .json({{"message", "1"},
               {"pagination",
                {{"rows", Json::array({
                              {{"name", "张三"},
                               {"phoneNum", "13800000001"},
                               {"times", 9},
                               {"lastServeDate", "2026-03-01T10:00:00"}},
                              {{"phoneNum", "13800000002"}, {"times", "10"}, {"lastServeDate", "2026-02-01T10:00:00"}},
                              {{"name", "李四"}, {"phoneNum", "13800000003"}},
                              {{"name", "王五"},
                               {"phoneNum", "tel:;rm -rf"},
                               {"times", 1},
                               {"lastServeDate", "2026-03-05T10:00:00"}},
                          })}}}});
    openFromSettings("btn3");
    EXPECT_EQ(http->last(api::customer_findByTechnician)->var("rows"), "100");
    // The cast needs the page to be open. Holding the pointer keeps the page alive for the curPage
    // check further down.
    auto page = std::dynamic_pointer_cast<app::ServiceClientView>(app::Smain::current()->myClient.lock());
    ASSERT_TRUE(page);
    // A row keeps its number from the answer while sorting only moves it, so the rows are sorted
    // by y to get the order on screen.
    auto order = [&] {
        std::vector<std::pair<double, std::string>> rows;
        for (int i = 0; i < 4; ++i) {
            const std::string row = "ServiceClientView.myPage.info1.client" + std::to_string(i);
            rows.push_back({h().find(row).y, h().text(row + ".nameTxt")});
        }
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> names;
        for (auto& r : rows) names.push_back(r.second);
        return names;
    };
    // By last service: 5 March, 1 March, 1 February, and the client without a date at the end.
    EXPECT_EQ(order(), (std::vector<std::string>{"王五", "张三", "13800000002", "李四"}));
    // A missing date is shown as 0, not left empty.
    EXPECT_EQ(h().text("ServiceClientView.myPage.info1.client2.dateTxt"), "0");
    EXPECT_EQ(h().text("ServiceClientView.myPage.info1.client2.timesTxt"), "0次");
    EXPECT_EQ(h().text("ServiceClientView.myPage.info1.client1.timesTxt"), "10次");
    tapOn("ServiceClientView.myPage.titleBar2");
    EXPECT_EQ(page->curPage(), 2);
    // By visits: 10, 9, 1, 0. The 10 arrived as text but is compared as a number; as text it would
    // fall behind 9.
    EXPECT_EQ(order(), (std::vector<std::string>{"13800000002", "张三", "王五", "李四"}));
    tapOn("ServiceClientView.myPage.titleBar1");
    EXPECT_EQ(order(), (std::vector<std::string>{"王五", "张三", "13800000002", "李四"}));

    // Cleared so that the list compared below holds only the links from these three taps.
    links.opened.clear();
    tapOn("ServiceClientView.myPage.info1.client0.callMc");
    tapOn("ServiceClientView.myPage.info1.client1.textMc");
    tapOn("ServiceClientView.myPage.info1.client3.callMc");
    EXPECT_EQ(links.opened, (std::vector<std::string>{"tel:13800000001", "sms:13800000002"}))
        << "a number that is no phone number is never handed over";
}

TEST_F(TechnicianPages, ProjectsByKindThenOwnSequenceMissingLast) {
    // The sequences are passed as Json so that a case can give a number, a text or null.
    auto p = [](const char* id, Json kindSeq, Json seq, const char* kind = "k") {
        Json r = {{"id", id}, {"name", std::string("项目") + id}, {"sequence", seq}};
        r["kind"] = {{"id", kind}, {"sequence", kindSeq}};
        return r;
    };
    http->on(api::projectkk_findProjectByTechnicianId)
        .json({{"message", "1"},
               {"pagination",
                {{"rows", Json::array({p("1", 2, 1), p("2", 1, 10), p("3", 1, 9), p("4", nullptr, 1),
                                       p("5", 1, nullptr), p("6", "1", "2"), p("7", 2, 1, "j")})}}}});
    openFromSettings("btn2");
    EXPECT_EQ(h().text("ServiceProjectView.myPage.titleBar.titleTxt"), "服务内容");
    EXPECT_EQ(http->last(api::projectkk_findProjectByTechnicianId)->var("tId"), "3");
    std::vector<std::string> names;
    for (int i = 0; h().exists("ServiceProjectView.myPage.info.project" + std::to_string(i)); ++i)
        names.push_back(h().text("ServiceProjectView.myPage.info.project" + std::to_string(i) + ".projectTxt"));
    // Kind sequence 1 comes first with own sequences 2, 9, 10 and a missing one: projects 6, 3, 2,
    // 5. Project 6 sends both values as text and still sorts by number. Projects 7 and 1 tie on 2
    // and 1, so kind id j goes before k, and project 4 without a kind sequence is last.
    EXPECT_EQ(names, (std::vector<std::string>{"项目6", "项目3", "项目2", "项目5", "项目7", "项目1", "项目4"}));
}

} // namespace
} // namespace apptest
