// Bad variables are refused with a cause; hostile raw requests get JSON, never a 500 or a crash.

#include "TestServer.h"

#include <sys/socket.h>
#include <unistd.h>

namespace orvessa::testing {
namespace {

class Refusals : public ServerSuite {
protected:
    // Sends raw bytes and returns the whole answer.
    std::string raw(const std::string& request) {
        int fd = connectTo(server().port());
        EXPECT_GE(fd, 0);
        timeval timeout{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sendAll(fd, request);
        std::string out;
        char buf[4096];
        // Until the whole answer is in: the server may keep the connection open after a request
        // it could not parse.
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) {
            out.append(buf, static_cast<std::size_t>(n));
            auto end = out.find("\r\n\r\n");
            auto length = out.find("Content-Length: ");
            if (end != std::string::npos && length != std::string::npos && length < end &&
                out.size() >= end + 4 + std::stoul(out.substr(length + 16)))
                break;
        }
        ::close(fd);
        return out;
    }
};

TEST_F(Refusals, BadVariablesAreRefusedWithACause) {
    auto s = [](std::int64_t v) { return std::to_string(v); };
    struct Case {
        const char* operation;
        Vars vars;
        const char* cause;
    };
    const std::string tooLong(65, 'x');
    std::vector<Case> cases = {
        {"picture_findByType", {}, "缺少参数：type"},
        {"picture_findByType", {{"type", "2"}}, "参数无效：type"},
        {"picture_findByType", {{"type", "abc"}}, "参数无效：type"},
        {"customer_login.action", {{"phoneNum", "12345"}, {"password", "x"}}, "请输入正确的手机号码"},
        {"customer_login.action", {{"phoneNum", Fixture::alicePhone}}, "缺少参数：password"},
        {"customer_login.action", {{"phoneNum", Fixture::alicePhone}, {"password", tooLong}}, "参数过长：password"},
        {"customer_testPhoneNumIsExist", {{"phoneNum", "1390000000a"}}, "请输入正确的手机号码"},
        {"technician_findById", {{"id", "0"}}, "参数无效：id"},
        {"technician_findById", {{"id", "-4"}}, "参数无效：id"},
        {"technician_findById", {{"id", "1 OR 1=1"}}, "参数无效：id"},
        {"technician_findById", {{"id", "99999"}}, "美疗师不存在"},
        {"technician_findById", {{"id", s(fx().near)}, {"longitude", "east"}}, "参数无效：longitude"},
        {"technician_findById", {{"id", s(fx().near)}, {"latitude", "91"}}, "参数无效：latitude"},
        {"technician_findTechnicianByProjectkk", {{"cityId", "xx"}}, "暂未开通该城市"},
        {"technician_findTechnicianByProjectkk", {{"cityId", "sh'--"}}, "参数无效：cityId"},
        {"technician_findTechnicianByProjectkkAndDatetime",
         {{"pkId", s(fx().massage)}, {"duration", "60"}, {"cityId", "sh"}, {"datetime", "2015-13-01 10:00"}},
         "时间格式不正确：datetime"},
        {"technician_findTechnicianByProjectkkAndDatetime",
         {{"pkId", s(fx().massage)}, {"duration", "0"}, {"cityId", "sh"}, {"datetime", "2015-03-09 10:00"}},
         "参数无效：duration"},
        {"technician_findTechnicianByProjectkkAndDatetime",
         {{"pkId", "424242"}, {"duration", "60"}, {"cityId", "sh"}, {"datetime", "2015-03-09 10:00"}},
         "项目不存在"},
        {"technician_findTechnicianByProjectkkAndDatetime",
         {{"pkId", "424242"}, {"duration", "60"}, {"cityId", "xx"}, {"datetime", "2015-03-09 10:00"}},
         "暂未开通该城市"},
        {"technician_queryPlanByDate",
         {{"id", s(fx().near)}, {"projectTime", "60"}, {"date", "2015-02-30"}},
         "日期格式不正确：date"},
        {"technician_testNextFourDay", {{"id", "77777"}, {"date", "2015-03-08"}}, "美疗师不存在"},
        {"kind_pageQuery", {{"cityId", "sh"}, {"page", "0"}}, "参数无效：page"},
        {"kind_pageQuery", {{"cityId", "xx"}}, "暂未开通该城市"},
        {"projectkk_pageQueryByKindId", {{"kId", "31337"}}, "项目分类不存在"},
        {"projectkk_findById", {{"id", "31337"}}, "项目不存在"},
        {"project_pageQueryByPkId", {{"pkId", ""}}, "缺少参数：pkId"},
        {"notice_findById", {{"id", "31337"}}, "课程不存在"},
        {"collection_isCollected", {{"cId", s(fx().alice)}}, "请指定项目或美疗师"},
        {"orderform_pageQueryByCustomerAndState", {{"cId", s(fx().alice)}, {"state", "3"}}, "参数无效：state"},
        {"comment_queryAppraise", {{"tId", "123456789012345678"}}, "参数无效：tId"},
        {"notice_findAll", {{"rows", "x"}}, "参数无效：rows"},
    };
    for (auto& c : cases) {
        auto a = server().get(c.operation, c.vars, aliceCookie());
        EXPECT_EQ(a.status, 200) << c.operation;
        EXPECT_EQ(a.body["message"], "0") << c.operation << ": " << a.raw;
        EXPECT_EQ(a.body["cause"], c.cause) << c.operation;
    }
}

TEST_F(Refusals, UnknownOrderUnderASessionIsNotFound) {
    auto a = server().get("orderform_findById", {{"id", "987654"}}, aliceCookie());
    EXPECT_EQ(a.body["cause"], "订单不存在");
}

TEST_F(Refusals, HostileRawRequestsGetJsonAndNoServerError) {
    struct Case {
        std::string request;
        const char* status; // the status line must contain this
    };
    // Past the 3 MiB body cap.
    std::string bigBody =
        "POST /massagist/customer_uploadImg?id=1 HTTP/1.1\r\nHost: x\r\nContent-Length: 3670016\r\n"
        "Connection: close\r\n\r\n" +
        std::string(3670016, 'j');
    std::string hugeQuery = "GET /massagist/city_findAll?a=" + std::string(20000, 'a') +
                            " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    std::string manyParams = "GET /massagist/notice_findAll?";
    for (int i = 0; i < 40; ++i) manyParams += "p" + std::to_string(i) + "=1&";
    manyParams += " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    std::vector<Case> cases = {
        {"GET /massagist/no_such_operation HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", " 404 "},
        {"GET /massagist/images/../../test.db HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", " 404 "},
        {"GET /massagist/images/%2e%2e/%2e%2e/test.db HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", " 404 "},
        {"GET /massagist/images/technician/1.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", " 404 "},
        {"GET /massagist/customer_testPhoneNumIsExist?phoneNum=%FF%FE HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
         " 200 "},
        {"GET /massagist/notice_findById?id=%00 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", " 200 "},
        {"GET /massagist/notice_findById?id=%zz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", " 200 "},
        {"POST /massagist/city_findAll HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc",
         " 404 "},
        {bigBody, " 413 "},
        {hugeQuery, " 414 "},
        {manyParams, " 200 "},
        {"GARBAGE\r\nConnection: close\r\n\r\n", " 400 "},
        // Strict framing: refused at the offending byte, without waiting for the rest of the head.
        {"POST /massagist/city_findAll HTTP/1.1\r\nHost: x\r\nX-A: b\r\n Content-Length: 5", " 400 "},
        {"POST /massagist/city_findAll HTTP/1.1\r\nHost: x\r\nTransfer-Encoding :", " 400 "},
        {"GET /healthz HTTP/1.1\nHost: x\n", " 400 "},
        {"GET /healthz HTTP/1.1\r\nHost: x\rGET /ready HTTP/1.1", " 400 "},
        {"GET /healthz HTTP/1.1\r\nConnection: close\r\n\r\n", " 400 "},
        {"GET /healthz?foo=bar?baz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", " 200 "},
        // Methods: not implemented here, or not the route's.
        {"REPORT /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", " 501 "},
        {"M-SEARCH * HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", " 501 "},
        {"DELETE /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", " 405 "},
        {"PUT /massagist/city_findAll HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", " 405 "},
    };
    for (auto& c : cases) {
        std::string answer = raw(c.request);
        auto statusLine = answer.substr(0, answer.find("\r\n"));
        EXPECT_NE(statusLine.find(c.status), std::string::npos) << c.request.substr(0, 80) << " -> " << statusLine;
        EXPECT_EQ(statusLine.find(" 500 "), std::string::npos);
        auto headerEnd = answer.find("\r\n\r\n");
        ASSERT_NE(headerEnd, std::string::npos) << c.request.substr(0, 80);
        auto body = answer.substr(headerEnd + 4);
        auto parsed = json::parse(body, nullptr, false);
        EXPECT_TRUE(parsed.is_object()) << c.request.substr(0, 80) << " -> " << body;
        if (c.status != std::string(" 200 ") || parsed.value("message", "") != "1") {
            EXPECT_EQ(parsed.value("message", ""), "0") << body;
        }
    }
    // Still serving after all that.
    EXPECT_EQ(server().get("city_findAll").body["message"], "1");
}

} // namespace
} // namespace orvessa::testing
