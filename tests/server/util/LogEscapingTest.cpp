// Texts a client sends end up in the log escaped, so none can forge a log line of its own.

#include "FlowServer.h"

#include "util/LogSink.h"

#include <spdlog/spdlog.h>

#include <sstream>

namespace orvessa::testing {
namespace {

TEST(LogEscaping, LoggedTextsCannotStartALine) {
    std::ostringstream captured;
    // The default logger belongs to the whole process, so it is put back for the tests that
    // follow.
    auto previous = spdlog::default_logger();
    auto logger = std::make_shared<spdlog::logger>("test", std::make_shared<util::EscapingSink>(captured));
    logger->set_pattern("%v");
    spdlog::set_default_logger(logger);
    {
        FlowServer s;
        // Has to follow the server's construction, because TestServer sets the level to warn and
        // request lines would be dropped.
        spdlog::set_level(spdlog::level::info);
        s.getPath("/massagist/city_findAll%0A2015-03-08%20ERROR%20forged");
        s.getPath("/massagist/x%0D%1B[31m");
    }
    spdlog::set_default_logger(previous);
    spdlog::set_level(spdlog::level::warn);
    std::string log = captured.str();
    // The second request must start a line: its text is found one place after a newline. If it
    // were missing, npos would not equal npos - 1.
    EXPECT_EQ(log.find("\nGET /massagist/x"), log.find("GET /massagist/x") - 1) << log;
    EXPECT_EQ(log.find("\n2015-03-08 ERROR forged"), std::string::npos) << log;
    EXPECT_NE(log.find("city_findAll\\n2015-03-08 ERROR forged"), std::string::npos) << log;
    EXPECT_NE(log.find("x\\r\\x1b[31m"), std::string::npos) << log;
    // A backslash is doubled, so typed text cannot pass for an escape. C2 85 is the UTF-8 form of
    // the control U+0085.
    EXPECT_EQ(util::escapeControls("a\tb\\c\xC2\x85"), "a\\tb\\\\c\\u0085");
}

} // namespace
} // namespace orvessa::testing
