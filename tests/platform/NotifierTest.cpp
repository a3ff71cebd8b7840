// The desktop notifier against a real notification daemon (dunst in a private D-Bus session,
// started by with-notifications.sh): the notice arrives whole, Chinese text and all.

#include "platform/DesktopNotifier.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

// Asks dunst until `done` holds of its answer, for at most ten seconds.
bool waitFor(const std::vector<std::string>& argv, const std::function<bool(const std::string&)>& done) {
    for (int i = 0; i < 200; ++i) {
        if (auto out = platform::runAndCapture(argv); out && done(*out)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(DesktopNotifier, TheDaemonGetsTheNoticeWhole) {
    if (!platform::runAndCapture({"dunstctl", "is-paused"}))
        GTEST_SKIP() << "no notification daemon answers in this session (run through with-notifications.sh)";
    platform::DesktopNotifier notifier;
    const std::string title = "预约提醒";
    // A body that starts like an option and carries the characters a shell would read.
    const std::string body = "-n 您的中式推拿将于2026-03-09 16:00开始（2小时后），美疗师李静。$HOME `id` \"x\"";
    ASSERT_TRUE(notifier.notify(title, body));
    ASSERT_TRUE(waitFor({"dunstctl", "count", "displayed"}, [](const std::string& n) {
        return std::atoi(n.c_str()) >= 1;
    })) << "no notice displayed";
    // Closed notices move to the history, which dunst gives as JSON with the texts.
    ASSERT_TRUE(platform::runAndCapture({"dunstctl", "close-all"}));
    std::string history;
    EXPECT_TRUE(waitFor({"dunstctl", "history"}, [&](const std::string& h) {
        history = h;
        return h.find(title) != std::string::npos;
    })) << history;
    EXPECT_NE(history.find("\"appname\""), std::string::npos);
    EXPECT_NE(history.find("Orvessa"), std::string::npos) << history;
    EXPECT_NE(history.find("美疗师李静"), std::string::npos) << history;
    EXPECT_NE(history.find("$HOME `id`"), std::string::npos) << "the body reached the daemon as written: " << history;
}

} // namespace
