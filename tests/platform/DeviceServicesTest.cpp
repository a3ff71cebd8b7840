// Location sensor, system links, web view, the share bridge and the process helpers behind them.
#include "RecordingSystemLinks.h"
#include "ScriptedLocationSensor.h"
#include "platform/BrowserWebView.h"
#include "platform/DesktopMediaPicker.h"
#include "platform/Files.h"
#include "platform/FixedLocationSensor.h"
#include "platform/LocationSensor.h"
#include "platform/LoggingShareBridge.h"
#include "platform/MediaPicker.h"
#include "platform/Process.h"
#include "platform/QueuedDispatcher.h"
#include "platform/SystemLinks.h"
#include "platform/WebView.h"
#include "platform/XdgSystemLinks.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace platform;

namespace {

// The text gives longitude first, and so does the pair in each case. Blanks around a number are
// accepted, while a missing or a third number is refused. 181 and 91 lie just past the limits of
// 180 and 90. The nan case needs care because number parsers accept that word and it compares
// false with every limit.
TEST(FixedLocationSensor, ParsesLongitudeCommaLatitude) {
    struct Case {
        const char* text;
        std::optional<std::pair<double, double>> fix;
    };
    const Case cases[] = {
        {"121.515894,31.298978", std::pair(121.515894, 31.298978)},
        {" -0.5 , 51.25 ", std::pair(-0.5, 51.25)},
        {"121.5", std::nullopt},
        {"121.5,", std::nullopt},
        {"east,north", std::nullopt},
        {"181,0", std::nullopt},
        {"0,91", std::nullopt},
        {"nan,0", std::nullopt},
        {"1,2,3", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto fix = FixedLocationSensor::parse(c.text);
        // This ASSERT keeps the two optionals in step, so c.fix holds a value whenever fix does
        // below.
        ASSERT_EQ(fix.has_value(), c.fix.has_value());
        if (fix) {
            // The match is exact: the parser must give the same double as the compiler does for
            // the literal.
            EXPECT_EQ(fix->longitude, c.fix->first);
            EXPECT_EQ(fix->latitude, c.fix->second);
        }
    }
}

TEST(FixedLocationSensor, AnswersOnceInALaterTurnAfterEachStart) {
    QueuedDispatcher dispatcher;
    FixedLocationSensor sensor(dispatcher, {121.5, 31.3});
    std::vector<double> longitudes;
    sensor.start(200, [&](LocationFix f) { longitudes.push_back(f.longitude); }, {});
    // The answer is only queued by start, so the caller's code after start runs before its
    // callback.
    EXPECT_TRUE(longitudes.empty());
    dispatcher.runUntilIdle();
    EXPECT_EQ(longitudes, std::vector<double>{121.5});

    // Stopped before the answer came: it never comes.
    sensor.start(200, [&](LocationFix f) { longitudes.push_back(f.longitude); }, {});
    sensor.stop();
    dispatcher.runUntilIdle();
    // The count is still the one from the first start, so stop also cancels an answer that is
    // already queued.
    EXPECT_EQ(longitudes.size(), 1u);
}

TEST(ScriptedLocationSensor, ReportsPermissionChangesAndUpdatesWhileStarted) {
    support::ScriptedLocationSensor sensor(true, true);
    std::vector<bool> statuses;
    int updates = 0;
    sensor.onStatus([&](bool muted) { statuses.push_back(muted); });
    // Nothing is started yet, so the update finds no listener and the call says so by returning
    // false.
    EXPECT_FALSE(sensor.sendUpdate({1, 2}));
    sensor.setMuted(false);
    sensor.start(200,
                 [&](LocationFix) {
                     ++updates;
                     sensor.stop(); // a listener may stop the sensor from its update
                 },
                 {});
    EXPECT_EQ(sensor.interval(), 200);
    EXPECT_TRUE(sensor.sendUpdate({1, 2}));
    // The first update was delivered and its callback stopped the sensor, so the same call now
    // returns false and updates stays at 1.
    EXPECT_FALSE(sensor.sendUpdate({1, 2}));
    EXPECT_EQ(statuses, std::vector<bool>{false});
    EXPECT_EQ(updates, 1);
}

TEST(SystemLinks, OnlyCallsTextsAndWebLinksAreHandedOver) {
    struct Case {
        const char* address;
        bool allowed;
    };
    // The scheme is matched whatever its case, and tel: needs something after it. An address that
    // starts with a dash could be read as an option by the program that opens it, and one with a
    // line break is refused although it begins like a valid call.
    const Case cases[] = {
        {"tel:4008001234", true},
        {"sms:13800138000", true},
        {"https://example.com/a?b=c", true},
        {"HTTP://example.com", true},
        {"tel:", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"tel:123\n--new-window", false},
        {"", false},
    };
    XdgSystemLinks xdg;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(isSystemLink(c.address), c.allowed);
        // Only refused addresses are really opened, since an allowed one would start a program on
        // the machine that runs the tests.
        if (!c.allowed) { EXPECT_FALSE(xdg.open(c.address)); }
    }
}

TEST(LoggingShareBridge, WritesEachMessageWithItsValuesInOrder) {
    std::ostringstream out;
    // The default logger is shared by the whole process, so it is kept here and put back before
    // out, which the sink writes to, goes away.
    auto previous = spdlog::default_logger();
    auto logger = std::make_shared<spdlog::logger>("share", std::make_shared<spdlog::sinks::ostream_sink_mt>(out));
    logger->set_level(spdlog::level::info);
    // The pattern leaves only the message, without time or level, so the output can be compared as
    // a whole.
    logger->set_pattern("%v");
    spdlog::set_default_logger(logger);
    LoggingShareBridge bridge;
    bridge.send({{"action", "初始化"}, {"appId", "wx1"}});
    // These keys are not in alphabetical order, so a bridge that sorted them would fail the
    // comparison.
    bridge.send({{"action", "分享"}, {"thumbPath", "/data/shareFloder/share.jpg"}, {"pengyouquan", "1"}});
    spdlog::set_default_logger(previous);
    EXPECT_EQ(out.str(),
              "share bridge message: action=初始化, appId=wx1\n"
              "share bridge message: action=分享, thumbPath=/data/shareFloder/share.jpg, pengyouquan=1\n");
}

TEST(BrowserWebView, OpensWebPagesThroughTheLinksAndForgetsThemOnClose) {
    support::RecordingSystemLinks links;
    BrowserWebView view(links);
    view.open("tel:123", {0, 100, 640, 900});
    // A tel address counts as a system link but is no web page, so the view stays closed. The list
    // of opened links below has one entry, which shows that it was not passed on either.
    EXPECT_FALSE(view.isOpen());
    view.open("http://127.0.0.1:8080/massagist/orderform_alipay?id=5", {0, 100, 640, 900});
    EXPECT_TRUE(view.isOpen());
    EXPECT_EQ(links.opened, std::vector<std::string>{"http://127.0.0.1:8080/massagist/orderform_alipay?id=5"});
    view.close();
    EXPECT_FALSE(view.isOpen());
}

TEST(Process, ArgumentsReachTheProgramUnparsed) {
    // Shell syntax in an argument stays text: nothing is run through a shell.
    EXPECT_EQ(runAndCapture({"printf", "%s", "a b; echo injected $(id) `x`"}), "a b; echo injected $(id) `x`");
    // A program that runs but exits with an error gives no result, the same as one that cannot be
    // found.
    EXPECT_FALSE(runAndCapture({"false"}));
    EXPECT_FALSE(runAndCapture({"no-such-program-orvessa"}));
    EXPECT_FALSE(launchDetached({"no-such-program-orvessa"}));
    EXPECT_TRUE(launchDetached({"true"}));
    EXPECT_TRUE(findProgram("sh"));
    EXPECT_FALSE(findProgram("no-such-program-orvessa"));
}

TEST(DesktopMediaPicker, ReadsTheFileTheChooserPrints) {
    // A stand-in zenity on PATH that "chooses" a fixture file.
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's directory.
    fs::path dir = fs::path(::testing::TempDir()) / ("orvessa-chooser-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path photo = dir / "my photo.jpg";
    ASSERT_TRUE(writeFileAtomically(photo, Bytes{0xFF, 0xD8, 0xFF}));
    {
        std::ofstream script(dir / "zenity");
        // The path holds a space and the script ends it with a newline, so the picker must drop
        // the line end but keep the space.
        script << "#!/bin/sh\nprintf '%s\\n' '" << photo.string() << "'\n";
    }
    // Without the execute bit the script could not be run as a program.
    fs::permissions(dir / "zenity", fs::perms::owner_all);
    // The value is copied into a string because the pointer from getenv may no longer hold after
    // setenv.
    std::string savedPath = std::getenv("PATH");
    ::setenv("PATH", (dir.string() + ":" + savedPath).c_str(), 1);

    QueuedDispatcher dispatcher;
    // The outer optional tells whether the callback has run, the inner one whether it brought a
    // file or a cancelled pick.
    std::optional<std::optional<Bytes>> chosen;
    {
        DesktopMediaPicker picker(dispatcher);
        EXPECT_FALSE(picker.cameraSupported());
        EXPECT_TRUE(picker.librarySupported());
        picker.browseLibrary([&](std::optional<Bytes> bytes) { chosen = std::move(bytes); });
        // The answer comes through the dispatcher, so its queue is run until the callback has set
        // chosen.
        EXPECT_TRUE(dispatcher.runUntil([&] { return chosen.has_value(); }));
    }
    ::setenv("PATH", savedPath.c_str(), 1);
    fs::remove_all(dir);
    // A failed ASSERT leaves the test at once, so it stands after PATH is restored and the
    // directory removed. Both layers are checked before the double dereference.
    ASSERT_TRUE(chosen && *chosen);
    EXPECT_EQ(**chosen, (Bytes{0xFF, 0xD8, 0xFF}));
}

TEST(DesktopMediaPicker, AScriptedFileAnswersEveryPickWithoutAChooser) {
    namespace fs = std::filesystem;
    fs::path photo = fs::path(::testing::TempDir()) / ("orvessa-pick-" + std::to_string(::getpid()) + ".jpg");
    ASSERT_TRUE(writeFileAtomically(photo, Bytes{0xFF, 0xD8, 0x01}));
    std::string savedPath = std::getenv("PATH");
    ::setenv("PATH", "/nonexistent", 1); // no chooser to fall back on
    QueuedDispatcher dispatcher;
    std::vector<std::optional<Bytes>> answers;
    {
        DesktopMediaPicker picker(dispatcher);
        // With no chooser on PATH the library is unsupported; naming a file below turns on both
        // the library and the camera.
        EXPECT_FALSE(picker.librarySupported());
        picker.answerWith(photo.string());
        EXPECT_TRUE(picker.cameraSupported());
        EXPECT_TRUE(picker.librarySupported());
        picker.browseLibrary([&](std::optional<Bytes> b) { answers.push_back(std::move(b)); });
        picker.captureStill([&](std::optional<Bytes> b) { answers.push_back(std::move(b)); });
        // Both picks are waited for, since each is answered on its own and from the same file.
        EXPECT_TRUE(dispatcher.runUntil([&] { return answers.size() == 2; }));
    }
    ::setenv("PATH", savedPath.c_str(), 1);
    fs::remove(photo);
    ASSERT_EQ(answers.size(), 2u);
    for (auto& a : answers) {
        ASSERT_TRUE(a);
        EXPECT_EQ(*a, (Bytes{0xFF, 0xD8, 0x01}));
    }
}

// In a window without a chooser a dropped file is the library: it answers the pick that waits,
// once; a drop with no pick waiting, or a second one, answers nothing.
TEST(DesktopMediaPicker, ADroppedFileAnswersThePickThatWaits) {
    namespace fs = std::filesystem;
    fs::path photo = fs::path(::testing::TempDir()) / ("orvessa-drop-" + std::to_string(::getpid()) + ".jpg");
    ASSERT_TRUE(writeFileAtomically(photo, Bytes{0xFF, 0xD8, 0x02}));
    std::string savedPath = std::getenv("PATH");
    ::setenv("PATH", "/nonexistent", 1);
    QueuedDispatcher dispatcher;
    std::vector<std::optional<Bytes>> answers;
    {
        DesktopMediaPicker picker(dispatcher);
        picker.dropped(photo.string()); // nothing asked for yet
        picker.browseLibrary([&](std::optional<Bytes> b) { answers.push_back(std::move(b)); });
        // The dispatcher is not run in this test, so the cancel must come from within
        // browseLibrary.
        EXPECT_EQ(answers.size(), 1u) << "without a chooser or drops the pick is cancelled";
        picker.acceptDrops();
        EXPECT_TRUE(picker.librarySupported());
        picker.browseLibrary([&](std::optional<Bytes> b) { answers.push_back(std::move(b)); });
        EXPECT_EQ(answers.size(), 1u) << "it waits for a drop";
        picker.dropped(photo.string());
        // The first drop used up the waiting pick, so this one adds no third answer and the count
        // below stays at 2.
        picker.dropped(photo.string());
    }
    ::setenv("PATH", savedPath.c_str(), 1);
    fs::remove(photo);
    ASSERT_EQ(answers.size(), 2u);
    // The first answer is the cancelled pick from before drops were accepted, and the second holds
    // the dropped file's bytes.
    EXPECT_FALSE(answers[0]);
    ASSERT_TRUE(answers[1]);
    EXPECT_EQ(*answers[1], (Bytes{0xFF, 0xD8, 0x02}));
}

} // namespace
