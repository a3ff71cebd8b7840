// The real orvessa-server program on a fresh folder: demo seed, printed accounts, clean stop.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the program with its output in a file; returns the child's pid.
pid_t start(const std::vector<std::string>& args, const fs::path& out) {
    pid_t pid = ::fork();
    // The child sends stdout and stderr to one file, so callers find both in it. execv returns
    // only when it fails; _exit(127) then ends the child at once, without running the test
    // program's own exit handlers.
    if (pid == 0) {
        // Truncating matters: a port line left from an earlier run in the same file would be taken
        // for this server's.
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        // execv needs an array of writable pointers that ends in null. The strings are not
        // modified, and args outlives the call.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// A file that does not exist yet reads as an empty string. startAndWait depends on this, since it
// may look before the child has created the file.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Owns one server process and its folder. A positive pid_ means a child that still has to be
// stopped and waited for; code that reaps it sets pid_ to -1, so TearDown cannot signal a process
// that later got the same number.
class Binary : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("orvessa-binary-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
    }
    // A server a failed check left running is stopped here.
    void TearDown() override {
        // The wait follows the kill so the process is gone before its folder is removed.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        fs::remove_all(dir_);
    }
    // Starts the server on a port it picks itself (--listen HOST:0) and waits until it names the
    // port in its output, or ends; returns the port, 0 when it did not come up. A busy machine
    // (sanitizers, parallel tests) may take long to start it, so the wait ends on the server's
    // own outcome; a port chosen beforehand could be taken by another test's server meanwhile,
    // which would then answer in this one's place.
    int startAndWait(const std::vector<std::string>& args, const fs::path& out) {
        pid_ = start(args, out);
        const std::regex serving(R"(serving on http://[0-9.]+:([0-9]+)/)");
        auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (std::chrono::steady_clock::now() < until) {
            std::smatch m;
            // The match points into this string, so it needs a name that outlives the search.
            const std::string printed = slurp(out);
            if (std::regex_search(printed, m, serving)) {
                int port = std::stoi(m[1].str());
                // The printed line alone is not enough: the port is returned once /healthz answers
                // 200. Until then the loop tries again.
                httplib::Client client("127.0.0.1", port);
                auto res = client.Get("/healthz");
                if (res && res->status == 200) return port;
            }
            // WNOHANG makes this a poll: it returns the pid only if the server has already ended,
            // and reaps it. Waiting out the three minutes would be pointless then.
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // On a timeout pid_ stays set, which leaves the kill to TearDown.
        return 0;
    }
    // Stops the server as a service manager would; true when it ended cleanly.
    bool stop() {
        int status = 0;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        // Ending through a signal is not a clean stop, so both a normal exit and status 0 are
        // required.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    fs::path dir_;
    pid_t pid_ = -1;
};

TEST_F(Binary, HelpListsEveryFlag) {
    auto out = dir_ / "help.txt";
    pid_t pid = start({ORVESSA_SERVER_BINARY, "--help"}, out);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string help = slurp(out);
    for (const char* flag : {"--listen",
                             "--db",
                             "--media",
                             "--threads",
                             "--log-level",
                             "--session-days",
                             "--secure-cookie",
                             "--operator-mobile",
                             "--password-cost",
                             "--demo-customer-phone",
                             "--demo-customer-password",
                             "--demo-technician-phone",
                             "--demo-technician-password",
                             "--welcome-coupon-code",
                             "--no-seed",
                             "--secret-file",
                             "--demo-accounts-file",
                             "--simulated-payments",
                             "--booking-days",
                             "--max-connections",
                             "--head-timeout",
                             "--max-hashes",
                             "--code-texts-per-address",
                             "--code-texts-per-hour",
                             "--clock"})
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
    EXPECT_NE(help.find("for demos and tests only"), std::string::npos) << help;
}

// A set clock is refused unless it names a real local date and time, before anything starts;
// a good one starts the server's time there: the outbox dates a text by it.
TEST_F(Binary, SetClockStartsTheServersTimeThereAndRefusesWhatIsNoDateAndTime) {
    for (const char* bad : {"23:20", "2027-01-01", "2027-02-30T10:00", "2027-01-01T24:00", "2027-01-01T23:20 ",
                            "2027-01-01T23:20+08:00", "tomorrow", ""}) {
        auto out = dir_ / "refused.txt";
        pid_t pid = start(
            {ORVESSA_SERVER_BINARY, "--listen", "127.0.0.1:0", "--db", (dir_ / "never.db").string(), "--clock", bad},
            out);
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::string said = slurp(out);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << bad << ": " << said;
        EXPECT_NE(said.find("--clock"), std::string::npos) << bad << ": " << said;
        EXPECT_NE(said.find("such as 2027-01-01T23:20, got '" + std::string(bad) + "'"), std::string::npos)
            << bad << ": " << said;
    }
    EXPECT_FALSE(fs::exists(dir_ / "never.db"));

    auto out = dir_ / "out.txt";
    int port = startAndWait({ORVESSA_SERVER_BINARY, "--listen", "127.0.0.1:0", "--db", (dir_ / "clock.db").string(),
                             "--media", (dir_ / "media").string(), "--no-seed", "--clock", "2031-12-31T10:20"},
                            out);
    ASSERT_NE(port, 0) << slurp(out);
    EXPECT_NE(slurp(out).find("the clock starts at 2031-12-31T10:20:00"), std::string::npos) << slurp(out);
    httplib::Client client("127.0.0.1", port);
    httplib::Params text{{"phoneNum", "13712345678"},
                         {"msg", "【Sorvia】注册验证码：0000。请勿将验证码告知他人并确认是您本人操作。"}};
    auto sent = client.Get("/massagist/customer_sendMessage?" + httplib::detail::params_to_query_str(text));
    ASSERT_TRUE(sent);
    EXPECT_EQ(json::parse(sent->body)["message"], "1") << sent->body;
    auto outbox = client.Get("/admin/sms");
    ASSERT_TRUE(outbox);
    EXPECT_TRUE(std::regex_search(outbox->body, std::regex("<td>2031-12-31T10:2[0-9]:[0-9]{2}</td><td>13712345678<")))
        << outbox->body;
    EXPECT_TRUE(stop()) << slurp(out);
}

TEST_F(Binary, FreshFolderGetsTheDemoSeedAndPrintsTheAccounts) {
    auto out = dir_ / "out.txt";
    // The technician's password is given and the customer's is not, so one run covers both a
    // chosen and a generated password.
    int port = startAndWait(
        {ORVESSA_SERVER_BINARY, "--listen", "127.0.0.1:0", "--db", (dir_ / "demo.db").string(), "--media",
         (dir_ / "media").string(), "--password-cost", "minimum", "--demo-technician-password", "tech-pass-42"},
        out);
    ASSERT_NE(port, 0) << slurp(out);
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);

    // The passwords are in an owner-only file whose name is printed; the output (a log) has none.
    std::string printed = slurp(out);
    // Both side files take the database path plus a suffix: demo.db gives demo.db.demo-accounts
    // and demo.db.secret.
    auto accountsFile = dir_ / "demo.db.demo-accounts";
    EXPECT_NE(printed.find(accountsFile.string()), std::string::npos) << printed;
    EXPECT_EQ(printed.find("password "), std::string::npos) << printed;
    // Masks the group and other bits, which must all be clear: mode 0600 passes, 0640 does not.
    EXPECT_EQ(fs::status(accountsFile).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    EXPECT_EQ(fs::status(dir_ / "demo.db.secret").permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    std::string accounts = slurp(accountsFile);
    std::smatch m;
    // Group 1 is the 11-digit phone and group 2 the password up to the next space. The customer's
    // password is known only from this file.
    ASSERT_TRUE(std::regex_search(accounts, m, std::regex("Demo customer: +phone (\\d{11}) +password (\\S+)")))
        << accounts;
    std::string customerPhone = m[1], customerPassword = m[2];
    EXPECT_GE(customerPassword.size(), 10u);
    EXPECT_NE(accounts.find("Demo technician: phone 13800000002  password tech-pass-42"), std::string::npos);

    // Takes the client by reference, so it follows when the client is replaced after the restart.
    // Without an answer it returns null, whose "type" matches neither role, and the check fails
    // without a crash.
    auto login = [&](const std::string& phone, const std::string& password) {
        httplib::Params p{{"phoneNum", phone}, {"password", password}};
        auto res = client->Get("/massagist/customer_login.action?" + httplib::detail::params_to_query_str(p));
        return res ? json::parse(res->body) : json();
    };
    EXPECT_EQ(login(customerPhone, customerPassword)["type"], "customer");
    EXPECT_EQ(login("13800000002", "tech-pass-42")["type"], "technician");
    // The log names operations and outcomes, never the password sent.
    EXPECT_EQ(slurp(out).find(customerPassword, printed.size()), std::string::npos);

    // The seed is a living catalogue with pictures on disk.
    auto cities = json::parse(client->Get("/massagist/city_findAll")->body);
    EXPECT_EQ(cities["cityList"][0], json({{"id", "sh"}, {"name", "上海"}}));
    auto opening = json::parse(client->Get("/massagist/picture_findByType?type=0")->body)["pictures"];
    int guides = 0, splashes = 0;
    // isStatic 0 counts as a guide, anything else as a splash.
    for (auto& p : opening) (p["isStatic"] == 0 ? guides : splashes)++;
    EXPECT_EQ(guides, 3);
    EXPECT_EQ(splashes, 1);
    auto banners = json::parse(client->Get("/massagist/picture_findByType?type=1")->body)["pictures"];
    ASSERT_EQ(banners.size(), 2u);
    EXPECT_NE(banners[0]["picurl"], "");
    EXPECT_EQ(banners[1]["picurl"], "");
    // From here each request uses the first row of the one before: kind, project, project detail,
    // durations. The checks for empty lists guard the [0] that follows.
    auto kinds =
        json::parse(client->Get("/massagist/kind_pageQuery?page=1&rows=100&cityId=sh")->body)["pagination"]["rows"];
    ASSERT_FALSE(kinds.empty());
    auto picture = client->Get("/massagist/" + kinds[0]["picture"].get<std::string>());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/jpeg");
    // FF D8 is the marker that opens a JPEG, so the body is a picture and not an error page with a
    // picture's type.
    EXPECT_EQ(picture->body.substr(0, 2), "\xFF\xD8");
    auto projects = json::parse(
        client->Get("/massagist/projectkk_pageQueryByKindId?rows=100&kId=" + kinds[0]["id"].get<std::string>())
            ->body)["pagination"]["rows"];
    ASSERT_FALSE(projects.empty());
    auto detail =
        json::parse(client->Get("/massagist/projectkk_findById?id=" + projects[0]["id"].get<std::string>())->body);
    std::string description = detail["project"]["descriptionText"];
    EXPECT_NE(description.find("@text"), std::string::npos);
    // Every picture a description names is served.
    std::regex pictureName("##([A-Za-z0-9_]+\\.jpg)");
    // For "##a_1.jpg" the group gives a_1.jpg. The iterator refers to both the text and the
    // pattern, so both are named variables that outlive the loop.
    for (auto it = std::sregex_iterator(description.begin(), description.end(), pictureName);
         it != std::sregex_iterator(); ++it) {
        auto res = client->Get("/massagist/images/description/" + (*it)[1].str());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << (*it)[1];
    }
    auto durations = json::parse(
        client->Get("/massagist/project_pageQueryByPkId?rows=20&page=1&pkId=" + projects[0]["id"].get<std::string>())
            ->body)["pagination"]["rows"];
    EXPECT_GE(durations.size(), 2u);

    // The first server must be gone before the second opens the same database and media folder.
    EXPECT_TRUE(stop()) << slurp(out);

    // A second start on the same files keeps the data and writes no new passwords.
    auto again = dir_ / "again.txt";
    // No password options are passed this time, so the login below can only succeed with what the
    // first run stored.
    port = startAndWait({ORVESSA_SERVER_BINARY, "--listen", "127.0.0.1:0", "--db", (dir_ / "demo.db").string(),
                         "--media", (dir_ / "media").string()},
                        again);
    ASSERT_NE(port, 0) << slurp(again);
    // The new server picked its own port, so the old client cannot be reused.
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    EXPECT_EQ(login(customerPhone, customerPassword)["type"], "customer");
    EXPECT_EQ(slurp(again).find("password"), std::string::npos);
    // The file must stay as it was: new passwords in it would not match the accounts already in
    // the database.
    EXPECT_EQ(slurp(accountsFile), accounts);
    EXPECT_TRUE(stop());
}

} // namespace

namespace {

// kill -9 in the middle of a run of payments: every payment the server acknowledged is there
// after a restart.
TEST_F(Binary, KillDuringPaymentsLosesNoAcknowledgedOne) {
    std::vector<std::string> args = {ORVESSA_SERVER_BINARY,
                                     "--listen",
                                     "127.0.0.1:0",
                                     "--db",
                                     (dir_ / "demo.db").string(),
                                     "--media",
                                     (dir_ / "media").string(),
                                     "--password-cost",
                                     "minimum",
                                     "--demo-customer-password",
                                     "cust-pass-42",
                                     "--simulated-payments"};
    auto out = dir_ / "out.txt";
    int port = startAndWait(args, out);
    ASSERT_NE(port, 0) << slurp(out);
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
    // A login hashes its password; on a busy machine that can take longer than the default wait.
    client->set_read_timeout(60, 0);
    std::string lastAnswer;
    auto customer = [&] {
        auto res = client->Get("/massagist/customer_login.action?phoneNum=13800000001&password=cust-pass-42");
        lastAnswer = res ? res->body : "no answer: " + httplib::to_string(res.error());
        return res ? json::parse(res->body, nullptr, false)["customer"] : json();
    };
    auto before = customer();
    ASSERT_TRUE(before.is_object()) << lastAnswer;
    std::string id = before["id"];
    std::atomic<int> acknowledged{0};
    std::atomic<bool> killed{false};
    // As the app pays: the link asked for under the session, the page opened without it.
    auto login = client->Get("/massagist/customer_login.action?phoneNum=13800000001&password=cust-pass-42");
    ASSERT_TRUE(login);
    std::string cookie = login->get_header_value("Set-Cookie");
    const httplib::Headers session{{"Cookie", cookie.substr(0, cookie.find(';'))}};
    // The kill comes once a payment was acknowledged, while the next ones are on their way: a
    // fixed wait may end before a loaded machine has acknowledged any. A server that never
    // acknowledges one is killed after a minute, and the check below fails.
    std::thread killer([&] {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (acknowledged == 0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        killed = true;
    });
    std::regex confirmLink("id=\"confirm\" href=\"([^\"]+)\"");
    while (!killed) {
        auto asked = client->Get("/massagist/orderform_alipayLink?cId=" + id + "&money=1", session);
        auto url = asked ? json::parse(asked->body, nullptr, false) : json();
        if (!url.is_object() || !url["url"].is_string()) continue;
        auto page = client->Get("/massagist/" + url["url"].get<std::string>());
        std::smatch m;
        if (!page || !std::regex_search(page->body, m, confirmLink)) continue;
        auto done = client->Get("/massagist/" + m[1].str());
        if (done && done->body.find("充值成功") != std::string::npos) acknowledged += 1;
    }
    killer.join();
    EXPECT_GT(acknowledged.load(), 0);
    port = startAndWait(args, dir_ / "again.txt");
    ASSERT_NE(port, 0) << slurp(dir_ / "again.txt");
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_read_timeout(60, 0);
    auto after = customer();
    ASSERT_TRUE(after.is_object()) << lastAnswer;
    double balance = std::stod(after["balance"].dump());
    EXPECT_GE(balance, std::stod(before["balance"].dump()) + acknowledged.load());
    std::printf("%d payments acknowledged before kill -9; balance grew by %g\n", acknowledged.load(),
                balance - std::stod(before["balance"].dump()));
    EXPECT_TRUE(stop());
}

} // namespace
