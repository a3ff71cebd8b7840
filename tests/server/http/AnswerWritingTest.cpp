// The front writes each answer itself: requests sent one after another on a connection are
// answered in order, HEAD gets the head alone with its length, and HTTP/1.0 and
// "Connection: close" end the connection after the answer.

#include "TestServer.h"

#include <unistd.h>

#include <regex>

namespace orvessa::testing {
namespace {

class AnswerWriting : public ServerSuite {};

std::vector<std::string> statusLines(const std::string& answers) {
    std::vector<std::string> lines;
    std::regex status("HTTP/1\\.1 [0-9]{3} [^\r]*");
    for (std::sregex_iterator it(answers.begin(), answers.end(), status), end; it != end; ++it)
        lines.push_back(it->str());
    return lines;
}

TEST_F(AnswerWriting, PipelinedHeadAndClosingRequests) {
    struct Case {
        const char* what;
        std::string requests;
        std::vector<std::string> statuses;
        const char* contains;    // in the answers
        const char* notContains; // nor this
    } cases[] = {
        {"three in one write, the last one closing",
         "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\nGET /massagist/no_such HTTP/1.1\r\nHost: x\r\n\r\n"
         "GET /ready HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
         {"HTTP/1.1 200 OK", "HTTP/1.1 404 Not Found", "HTTP/1.1 200 OK"},
         "\"status\":\"ready\"",
         nullptr},
        {"HEAD",
         "HEAD /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
         {"HTTP/1.1 200 OK"},
         "Content-Length: 29\r\n",
         "\"message\""},
        {"HTTP/1.0 without keep-alive",
         "GET /healthz HTTP/1.0\r\n\r\n",
         {"HTTP/1.1 200 OK"},
         "Connection: close\r\n",
         "Keep-Alive"},
    };
    for (const auto& c : cases) {
        int fd = connectTo(server().port());
        ASSERT_GE(fd, 0);
        sendAll(fd, c.requests);
        std::string answers = readToEnd(fd);
        ::close(fd);
        EXPECT_EQ(statusLines(answers), c.statuses) << c.what << ": " << answers;
        EXPECT_NE(answers.find(c.contains), std::string::npos) << c.what << ": " << answers;
        if (c.notContains) { EXPECT_EQ(answers.find(c.notContains), std::string::npos) << c.what << ": " << answers; }
    }
}

} // namespace
} // namespace orvessa::testing
