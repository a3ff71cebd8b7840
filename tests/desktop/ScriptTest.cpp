#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// `code` is the program's exit status, or -1 when it could not be started or did not exit
// normally; no test accepts -1.
struct Run {
    int code;
    std::string output;
};

// Runs the real program with a script, as a demo or end-to-end test does.
Run play(const std::string& script, const std::string& extra = "") {
    static int n = 0;
    auto file = fs::temp_directory_path() /
                ("orvessa-script-" + std::to_string(::getpid()) + "-" + std::to_string(n++) + ".txt");
    // The temporary stream closes here, so the whole script is on disk before the program starts.
    std::ofstream(file) << script;
    // 2>&1 folds stderr into the pipe, so error messages land in `output` too.
    std::string cmd = std::string(ORVESSA_BIN) + " --headless --gallery --size 540x960 --script " + file.string() +
                      " " + extra + " 2>&1";
    Run r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) r.output += buf;
    // pclose waits for the program to end, so the script file may be removed only after this.
    int status = p ? pclose(p) : -1;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    fs::remove(file);
    return r;
}

// Runs a command line through the shell and collects what it says.
Run command(const std::string& cmd) {
    Run r{-1, ""};
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) r.output += buf;
    int status = p ? pclose(p) : -1;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace

// Without a display SDL would fall back to drawing nowhere and the program would run on unseen;
// a window run says why it cannot start and ends (the bound only turns a hang into a failure).
TEST(Window, WithoutADisplayTheRunSaysSoAndExits) {
    for (const char* args : {"", "--gallery"}) {
        auto r = command("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 " + std::string(ORVESSA_BIN) +
                         " " + args);
        EXPECT_EQ(r.code, 1) << "orvessa " << args << " (124: it never ended)\n" << r.output;
        EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
    }
}

// A headless run needs none of the window, the network or the secret service: with no display,
// a server that refuses every connection and no session bus, the app still starts, runs its
// first-start page through failed requests and draws it.
TEST(Headless, StartsWithoutADisplayANetworkOrASecretService) {
    auto dir = fs::temp_directory_path() / ("orvessa-bare-" + std::to_string(::getpid()));
    auto shot = dir / "shot.png";
    auto r = command(
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u DBUS_SESSION_BUS_ADDRESS "
        "-u XDG_RUNTIME_DIR timeout 60 " +
        std::string(ORVESSA_BIN) + " --headless --size 540x960 --server http://127.0.0.1:9 --storage " +
        (dir / "storage").string() + " --wait 3000 --screenshot " + shot.string());
    EXPECT_EQ(r.code, 0) << "(124: it never ended)\n" << r.output;
    EXPECT_TRUE(fs::exists(shot)) << r.output;
    fs::remove_all(dir);
}

// The steps build on each other: tapping okBtn changes the title that the next steps read, and the
// drag from y 900 to -1100 pulls the list 2000 up, past its end. The 300 ms wait lets it spring
// back before row0 and row11 are checked. An expectation may carry a time between the path and the
// text.
TEST(Script, AScenarioDrivesTheGallery) {
    auto shot = fs::temp_directory_path() / ("orvessa-shot-" + std::to_string(::getpid()) + ".png");
    auto r = play(
        "# the gallery, as a person uses it\n"
        "expect-text titleTxt 组件一览\n"
        "tap okBtn\n"
        "expect-text titleBar.titleTxt 已预约\n"
        "expect-text titleBar.titleTxt 100 已预约\n"
        "wait-until okBtn 100\n"
        "expect-visible okBtn 100\n"
        "expect-hidden no.such.path\n"
        "erase phoneTxt\n"
        "expect-text phoneTxt \n"
        "type phoneTxt 12a3\n"
        "expect-text phoneTxt 123\n"
        "expect-visible row0\n"
        "swipe row0 -200\n"
        "press 320 900\n"
        "move 320 500\n"
        "move 320 100\n"
        "move 320 -1100\n"
        "release 320 -1100\n"
        "wait 300\n"
        "expect-hidden row0\n"
        "expect-visible row11\n"
        "expect-toast \n"
        "back\n"
        "shot " +
        shot.string() + "\n");
    EXPECT_EQ(r.code, 0) << r.output;
    // The screenshot is the script's last step, so the file also shows that the run got to the
    // end.
    EXPECT_TRUE(fs::exists(shot));
    fs::remove(shot);
}

TEST(Script, FailuresNameTheLineWhatWasExpectedAndWhatWasFound) {
    struct Case {
        std::string script;
        std::string says;
    };
    const Case cases[] = {
        {"tap okBtn\n\n# comment\nexpect-text titleTxt 组件一览\n",
         ":4: expect-text: expected 'titleTxt' to read \"组件一览\", found \"已预约\""},
        {"expect-hidden okBtn\n", ":1: expect-hidden: expected 'okBtn' hidden, but it is visible"},
        {"jump okBtn\n", ":1: jump: unknown command 'jump'"},
        {"tap no.such.path\n", ":1: tap: no object at path 'no.such.path'"},
        {"wait soon\n", ":1: wait: MS must be a number, got 'soon'"},
        {"wait-until no.such.path 200\n", ":1: wait-until: no object at path 'no.such.path'"},
        {"wait-until okBtn soon\n", ":1: wait-until: MS must be a whole number of milliseconds, got 'soon'"},
        {"expect-text titleTxt 200 已预约\n",
         ":1: expect-text: expected 'titleTxt' to read \"已预约\", found \"组件一览\""},
        {"expect-hidden okBtn 200\n", ":1: expect-hidden: expected 'okBtn' hidden, but it is visible"},
        {"pick photo.jpg\n", ":1: pick: the app has no photo picker to answer"},
        {"key space\n", ":1: key: usage: key tab|backtab|enter"},
        {"expect-toast \\r请输入正确的手机号！\n", "expected the toast \"\\r请输入正确的手机号！\", found no toast"},
    };
    for (auto& c : cases) {
        auto r = play(c.script);
        EXPECT_EQ(r.code, 1) << c.script;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}

// A set time that is no local date and minute stops the program before it starts, naming the
// flag, the form it wants and what it got.
TEST(Script, ASetClockThatIsNoDateAndMinuteIsRefused) {
    for (const char* bad : {"23:20", "2027-01-01", "2027-13-01T23:20", "2027-01-01T23:20:00", "now"}) {
        auto r = play("wait 100\n", "--clock '" + std::string(bad) + "'");
        EXPECT_NE(r.code, 0) << bad << ": " << r.output;
        EXPECT_NE(r.output.find("--clock"), std::string::npos) << bad << ": " << r.output;
        EXPECT_NE(r.output.find("such as 2027-01-01T23:20, got '" + std::string(bad) + "'"), std::string::npos)
            << bad << ": " << r.output;
    }
    EXPECT_EQ(play("wait 100\n", "--clock 2027-01-01T23:20").code, 0);
}

TEST(Script, BadArtworkAndBadFlagsExitNonZeroWithAClearMessage) {
    auto shot = fs::temp_directory_path() / ("orvessa-none-" + std::to_string(::getpid()) + ".png");
    std::string cmd =
        std::string(ORVESSA_BIN) + " --headless --symbol NoSuchSymbol --screenshot " + shot.string() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // The program must have ended before its status is read and the absence of the screenshot
    // means anything.
    int status = pclose(p);
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(out.find("no artwork symbol 'NoSuchSymbol'"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(shot)) << "nothing half-drawn left behind";
}
