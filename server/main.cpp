// orvessa-server: the reference booking server.

#include "BookingServer.h"
#include "seed/DemoSeed.h"
#include "store/Store.h"
#include "util/DateTime.h"
#include "util/LogSink.h"
#include "util/Secrets.h"

#include <spdlog/async.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

using namespace orvessa;

// Works in a fixed order: parse the options, block the signals, start the log, settle the settings
// and file names, then open the store, seed it if it is new, bind, and serve until a signal.
// Returns 0 when serve() reports success, 1 when the log, the store or the socket fails, 2 on a
// bad --listen, and CLI11's own code when the options do not parse.
int main(int argc, char** argv) {
    CLI::App app{"orvessa-server: the Orvessa booking server"};
    std::string listen = "127.0.0.1:8080";
    std::string dbPath = "orvessa.db";
    http::Settings settings;
    seed::DemoAccounts demo;
    std::string logLevel = "info";
    std::string cost = "interactive";
    // This default and that of headSeconds are written out here and overwrite the settings after
    // parsing, so changing the default in Settings.h alone has no effect.
    int sessionDays = 30;
    // An option in another unit than its setting is parsed into a local, filled from the setting
    // first so that --help shows the default in use: maxAddMoney of 1000000 fen reads as 10000
    // yuan, and a body buffer of 67108864 bytes as 64 MiB.
    int catalogueMs = static_cast<int>(settings.catalogueKeep.count());
    bool noSeed = false;
    std::string instance;
    std::string logFile;
    int logMaxMiB = 64;
    int logFiles = 5;
    store::DatabaseOptions dbOptions;
    std::string secretFile, demoAccountsFile;
    int headSeconds = 10;
    int startLeadMinutes = static_cast<int>(settings.startLead / util::kMinute);
    long long maxAddYuan = settings.maxAddMoney / 100;
    int bodyBufferMiB = static_cast<int>(settings.maxBufferedBodyBytes >> 20);
    std::string clockStart;

    // capture_default_str() puts the value the variable has at this moment into the help text, so
    // the variables must hold their defaults before the options are declared.
    app.add_option("--listen", listen, "Address and port to serve on (HOST:PORT)")->capture_default_str();
    app.add_option("--db", dbPath,
                   "SQLite database file, or a PostgreSQL database (postgresql://USER@HOST:PORT/NAME or a libpq "
                   "connection string) that several instances share; a new one gets the demo seed")
        ->capture_default_str();
    app.add_option("--media", settings.mediaDir,
                   "Folder of pictures served under /massagist/ (head photos, demo pictures); instances over one "
                   "database share it")
        ->capture_default_str();
    app.add_option("--db-idle-connections", dbOptions.idleConnections, "Database connections kept open while idle")
        ->check(CLI::Range(0, 1024))
        ->capture_default_str();
    app.add_option("--db-quiet-seconds", dbOptions.quietSeconds,
                   "Seconds a pooled database connection may go unused before it is closed (the last two used stay "
                   "open with their caches emptied, and the freed memory goes back to the system); 0: never")
        ->check(CLI::Range(0, 86400))
        ->capture_default_str();
    app.add_option("--instance", instance, "Name of this instance in its log lines (several behind one address)");
    app.add_option("--log-file", logFile, "Write the log to this file instead of the console, rotated by size");
    app.add_option("--log-max-mb", logMaxMiB, "Size at which the log file is rotated, in MiB")
        ->check(CLI::Range(1, 1 << 20))
        ->capture_default_str();
    // With the defaults the log takes up to six files of about 64 MiB, the current one and five
    // rotated, so some 384 MiB.
    app.add_option("--log-files", logFiles, "Rotated log files kept besides the current one")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    app.add_option("--threads", settings.threads,
                   "Worker threads; they run complete requests only (the front holds the connections)")
        ->check(CLI::Range(1, 1024))
        ->capture_default_str();
    app.add_option("--log-level", logLevel, "trace, debug, info, warn, error or off")->capture_default_str();
    app.add_option("--catalogue-cache-ms", catalogueMs,
                   "Milliseconds a catalogue answer (cities, kinds, projects, pictures, notices) is reused; the "
                   "server never changes the catalogue, so an edit made in the database shows after this; 0: never")
        ->check(CLI::Range(0, 3600 * 1000))
        ->capture_default_str();
    app.add_option("--sessions-per-user", settings.sessionsPerUser,
                   "Live logins one customer or technician may hold; a new one ends the oldest beyond it")
        ->check(CLI::Range(1, 100))
        ->capture_default_str();
    app.add_option("--session-days", sessionDays, "Days a login stays valid")
        ->check(CLI::Range(1, 365))
        ->capture_default_str();
    app.add_flag("--secure-cookie", settings.secureCookie, "Mark the session cookie Secure (behind a TLS proxy)");
    // The option fills a list and the validator sees each address; the empty string it returns
    // means accepted, and other text is the error shown.
    app.add_option("--trusted-proxy", settings.trustedProxies,
                   "Address of a proxy in front (repeat for more) whose X-Forwarded-For names the client for the "
                   "per-address limits; without one every connection's peer counts as the client")
        ->check(CLI::Validator(
            [](std::string& a) { return http::isIpAddress(a) ? std::string() : "not an IP address: " + a; }, "IP"));
    app.add_option("--operator-mobile", settings.operatorMobile, "Mobile number of the operator's texts")
        ->capture_default_str();
    app.add_option("--password-cost", cost, "Argon2id cost of new password hashes: interactive, moderate or minimum")
        ->check(CLI::IsMember({"interactive", "moderate", "minimum"}))
        ->capture_default_str();
    app.add_option("--demo-customer-phone", demo.customerPhone, "Phone number of the seeded demo customer")
        ->capture_default_str();
    // No default is captured for this password or the technician's, so --help prints neither. The
    // environment variable counts only when the option is not on the command line.
    app.add_option("--demo-customer-password", demo.customerPassword,
                   "Password of the demo customer (generated when not given)")
        ->envname("ORVESSA_DEMO_CUSTOMER_PASSWORD");
    app.add_option("--demo-technician-phone", demo.technicianPhone, "Phone number of the seeded demo technician")
        ->capture_default_str();
    app.add_option("--demo-technician-password", demo.technicianPassword,
                   "Password of the demo technician (generated when not given)")
        ->envname("ORVESSA_DEMO_TECHNICIAN_PASSWORD");
    app.add_option("--welcome-coupon-code", demo.welcomeCouponCode, "Code of the seeded welcome coupon")
        ->capture_default_str();
    app.add_flag("--no-seed", noSeed, "Create a new database without the demo data");
    // An empty name means not given; it is filled in after parsing, since the default depends on
    // --db.
    app.add_option(
        "--secret-file", secretFile,
        "Owner-only file with the server's secret key (created when missing; the same file for every "
        "instance). Default: the database file's name + .secret; over PostgreSQL, orvessa.secret in the state "
        "folder ($STATE_DIRECTORY, $XDG_STATE_HOME/orvessa, ~/.local/state/orvessa or /var/lib/orvessa)");
    app.add_option("--demo-accounts-file", demoAccountsFile,
                   "Owner-only file the demo passwords are written to once. Default: the database file's name + "
                   ".demo-accounts; over PostgreSQL, orvessa.demo-accounts in the state folder");
    app.add_flag("--simulated-payments", settings.simulatedPayments,
                 "Serve the demo payment pages, which settle payments without any provider (demos and tests only)");
    // The start of the clock is read later by dereferencing the parse result without a check. This
    // validator is what allows that, so both places must use the same parser.
    app.add_option("--clock", clockStart,
                   "Start the server's clock at this local date and time (2027-01-01T23:20) and let it run on "
                   "from there, for demos and tests only; without it the server keeps the machine's time")
        ->check(CLI::Validator(
            [](std::string& text) {
                return util::parseDateAndTime(text)
                           ? std::string()
                           : "wants a local date and time such as 2027-01-01T23:20, got '" + text + "'";
            },
            "DATETIME"));
    app.add_option("--booking-days", settings.bookingDays, "Days ahead, today included, that a start may be booked")
        ->check(CLI::Range(1, 366))
        ->capture_default_str();
    app.add_option("--start-lead-minutes", startLeadMinutes,
                   "Minutes before an order's booked start from which its technician may start it")
        ->check(CLI::Range(0, 366 * 24 * 60))
        ->capture_default_str();
    app.add_option("--max-add-money", maxAddYuan, "Yuan a technician may add to an order at its finish, at most")
        ->check(CLI::Range(0LL, 10000000LL))
        ->capture_default_str();
    app.add_option("--max-connections", settings.maxConnections, "Open connections served at once")
        ->check(CLI::Range(16, 1000000))
        ->capture_default_str();
    app.add_option("--max-connections-per-address", settings.maxConnectionsPerAddress,
                   "Open connections from one client address (a --trusted-proxy is not limited)")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    // The floor of 4 MiB stays above the default maxBodyBytes of 3 MiB, so a single largest body
    // fits the budget when no other is being read.
    app.add_option("--body-buffer-mb", bodyBufferMiB,
                   "MiB that all request bodies being read at once may hold; a body beyond it is refused (503)")
        ->check(CLI::Range(4, 1 << 20))
        ->capture_default_str();
    app.add_option("--head-timeout", headSeconds, "Seconds a client has to send a request's head")
        ->check(CLI::Range(1, 300))
        ->capture_default_str();
    app.add_option("--max-hashes", settings.maxConcurrentHashes, "Password hashes computed at once")
        ->check(CLI::Range(1, 256))
        ->capture_default_str();
    // loginWindow has no option of its own. The 15 minutes named here and in the three options
    // after it are plain text, to be changed together with that setting.
    app.add_option("--login-failures-per-number", settings.loginFailuresPerNumber,
                   "Wrong passwords for one number from one client address within 15 minutes before that address "
                   "is locked out of that number for 15 minutes")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    app.add_option("--login-slow-after", settings.loginSlowAfter,
                   "Wrong passwords for one number from any addresses within 15 minutes after which each further "
                   "one makes the number wait a doubling pause, up to a minute")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    app.add_option("--login-failures-per-address", settings.loginFailuresPerAddress,
                   "Wrong passwords from one client address within 15 minutes before it is locked for 15 minutes")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    app.add_option("--phone-lookups-per-address", settings.phoneLookupsPerAddress,
                   "Look-ups of whether a number is registered from one client address within 15 minutes before "
                   "it is refused them for 15 minutes")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    app.add_option("--code-failures-per-number", settings.codeFailuresPerNumberDay,
                   "Wrong text codes for one number in a day before the number is refused codes for a day")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    app.add_option("--code-failures-per-address", settings.codeFailuresPerAddressDay,
                   "Wrong text codes from one client address in a day before it is refused codes for a day")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    app.add_option("--coupon-failures-per-hour", settings.couponFailuresPerHour,
                   "Wrong coupon codes one customer may try in an hour")
        ->check(CLI::Range(1, 10000))
        ->capture_default_str();
    app.add_option("--code-texts-per-address", settings.codeTextsPerAddressHour,
                   "Code texts one client address may ask for in an hour")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    app.add_option("--code-texts-per-network", settings.codeTextsPerNetworkHour,
                   "Code texts one network (an IPv4 /24, an IPv6 /64) may ask for in an hour")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    app.add_option("--code-texts-per-hour", settings.codeTextsPerHour, "Code texts sent in an hour, from everyone")
        ->check(CLI::Range(1, 10000000))
        ->capture_default_str();
    // Returns from main by itself on --help or a bad option, before a log file or database is
    // opened. The variables bound above hold their final values only after this line.
    CLI11_PARSE(app, argc, argv);

    // Signals are taken by one thread that stops the server; the workers (and the
    // log writer started below) never see them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // A new thread inherits the mask of the thread that starts it, so this must come before the
    // log's thread pool, flush_every() and the server start theirs. A thread without the mask
    // could receive SIGTERM, whose default action ends the process at once, with log lines still
    // queued.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // One line per request goes through a queue to one writer thread, so request threads never
    // wait for the terminal or the log file.
    // The writer does not flush each line (the console sinks do, which caps the request rate);
    // it flushes every second and at once for warnings and errors.
    spdlog::init_thread_pool(1 << 16, 1);
    spdlog::sink_ptr sink;
    try {
        // Control characters are escaped on the way to either sink.
        if (logFile.empty())
            sink = std::make_shared<util::EscapingSink>(std::cout);
        else
            sink = std::make_shared<util::EscapingSink>(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
                logFile, static_cast<std::size_t>(logMaxMiB) << 20, static_cast<std::size_t>(logFiles)));
    } catch (const std::exception& e) {
        std::cerr << "cannot open the log file: " << e.what() << "\n";
        return 1;
    }
    // With block, a caller waits when the queue's 65536 places are full, so no line is dropped.
    // The flush, level and pattern calls below act on loggers already registered, so this one has
    // to come first.
    spdlog::set_default_logger(std::make_shared<spdlog::async_logger>("orvessa", sink, spdlog::thread_pool(),
                                                                      spdlog::async_overflow_policy::block));
    spdlog::flush_on(spdlog::level::warn);
    spdlog::flush_every(std::chrono::seconds(1));
    spdlog::set_level(spdlog::level::from_str(logLevel));
    // The instance's name is a word of its own on every line; it cannot contain the pattern's
    // own markers.
    std::string name;
    // Other characters are dropped rather than refused: "web 1%d" becomes "web1d". A name with
    // nothing left adds no word to the lines.
    for (char ch : instance)
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
            ch == '_' || ch == '.')
            name += ch;
    spdlog::set_pattern("%Y-%m-%d %H:%M:%S.%e " + (name.empty() ? std::string() : name + " ") + "%^%l%$ %v");

    // The last colon parts host from port, so an IPv6 host keeps its own: "[::1]:8080" gives
    // "[::1]" and 8080.
    auto colon = listen.rfind(':');
    int port = -1;
    if (colon != std::string::npos) {
        try {
            // stoi throws when the text does not begin with a number or the number is too large
            // for an int; port then stays -1 and is refused below.
            port = std::stoi(listen.substr(colon + 1));
        } catch (...) {}
    }
    // Port 0 passes, which by socket custom asks the system for a free port. The address logged at
    // the start therefore shows what bind() returned.
    if (colon == std::string::npos || port < 0 || port > 65535) {
        std::cerr << "--listen wants HOST:PORT, for example 127.0.0.1:8080\n";
        return 2;
    }
    std::string host = listen.substr(0, colon);
    demo.cost = cost == "minimum"    ? util::PasswordCost::minimum()
                : cost == "moderate" ? util::PasswordCost::moderate()
                                     : util::PasswordCost::interactive();
    settings.sessionLifetime = sessionDays * util::kDay;
    settings.catalogueKeep = std::chrono::milliseconds(catalogueMs);
    settings.passwordCost = demo.cost;
    settings.headTimeout = std::chrono::seconds(headSeconds);
    // The cast comes before the shift, so the shift is done in size_t: 4096 MiB give 4294967296
    // bytes, more than an int can hold.
    settings.maxBufferedBodyBytes = static_cast<std::size_t>(bodyBufferMiB) << 20;
    settings.startLead = startLeadMinutes * util::kMinute;
    settings.maxAddMoney = maxAddYuan * 100;
    // A PostgreSQL connection string is no file name to add to: the server's own files go to its
    // state folder, never into the current one (often a checkout).
    std::string beside = dbPath;
    // The folder is made only when at least one of the two names must still be derived; with both
    // given, nothing here touches the disk.
    if (store::isPostgresTarget(dbPath) && (secretFile.empty() || demoAccountsFile.empty())) {
        const auto folder = util::stateFolder([](const char* name) { return std::getenv(name); });
        // Both calls report through ec instead of throwing, as they stand outside the try below,
        // where an exception would go uncaught.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
        // This is a prefix, not a file: the endings below make orvessa.secret and
        // orvessa.demo-accounts from it, while the default SQLite path gives orvessa.db.secret.
        beside = (folder / "orvessa").string();
    }
    if (secretFile.empty()) secretFile = beside + ".secret";
    if (demoAccountsFile.empty()) demoAccountsFile = beside + ".demo-accounts";
    // Every connection is a descriptor; take what the system allows.
    rlimit files{};
    // A process may raise its soft limit up to the hard one without privileges. If that fails, the
    // old limit stays and the start goes on.
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }

    try {
        util::initSecrets();
        // Every part reads the time through the store, the demo seed's days included.
        util::Clock clock = util::systemNow;
        if (!clockStart.empty()) {
            const auto start = util::parseDateAndTime(clockStart)->seconds();
            clock = util::clockFrom(start);
            spdlog::warn("the clock starts at {}, not at the machine's time", util::formatDateTime(start));
        }
        // Declared before the server and so destroyed after it, as the server works on this store
        // to the end.
        store::Store store(dbPath, clock, dbOptions);
        // The key is set before the seed and the server get the store, so neither finds sms
        // without it.
        store.sms.setKey(util::loadOrCreateSecretFile(secretFile));
        // An existing database is left as it is, so the demo phone, password and coupon options
        // have no effect on it.
        if (store.wasNew() && !noSeed) {
            std::filesystem::create_directories(settings.mediaDir);
            auto accounts = seed::seedDemo(store, settings.mediaDir, demo);
            // Written once to a file only the owner reads; the output (often a log file) gets its name.
            std::string text = "Demo customer:   phone " + accounts.customerPhone + "  password " +
                               accounts.customerPassword + "\nDemo technician: phone " + accounts.technicianPhone +
                               "  password " + accounts.technicianPassword + "\n";
            // A file that cannot be written only brings a warning, as the demo data is already in
            // the database by now.
            if (util::writeOwnerOnlyFile(demoAccountsFile, text))
                std::cout << "Demo accounts (phones and passwords, readable by you only): " << demoAccountsFile
                          << std::endl;
            else
                spdlog::warn("could not write the demo accounts to {} (it may exist already)", demoAccountsFile);
            spdlog::info("new database {} filled with the demo data; pictures in {}", store.db.describe(),
                         settings.mediaDir);
        }
        store.sessions.purgeExpired();

        BookingServer server(store, settings);
        // Binding is apart from serve() so that a port that cannot be had ends the start before
        // the stopper exists; returning with that thread unjoined would terminate the process.
        int bound = server.bind(host, port);
        if (bound < 0) {
            spdlog::error("cannot listen on {}", listen);
            return 1;
        }
        // Holds the signal set and the server by reference, so it must be joined before either
        // goes out of scope.
        std::thread stopper([&] {
            int sig = 0;
            // Takes one of the two blocked signals off the pending ones. stop() thus runs in an
            // ordinary thread, free of the limits of a signal handler.
            sigwait(&signals, &sig);
            spdlog::info("stopping");
            server.stop();
        });
        spdlog::info("serving on http://{}:{}/massagist/", host, bound);
        // Holds the main thread until the stopper calls stop() or serving fails by itself.
        bool ok = server.serve();
        // True in both cases, as a finished thread stays joinable until it is joined. SIGTERM is
        // blocked in the stopper, so sending it one after it has already taken a signal does not
        // end the process. After a socket failure the stopper calls stop() when serve() has
        // already returned, so stop() must bear that.
        if (stopper.joinable()) {
            // serve() can end without a signal (socket failure); wake the stopper so it can end.
            pthread_kill(stopper.native_handle(), SIGTERM);
            stopper.join();
        }
        // Writes out what is queued and ends the writer thread. It follows the join because the
        // stopper logs too.
        spdlog::shutdown();
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        // Failures to open the store, load the key or seed the data end here. The message is
        // passed as an argument, so braces in it are not read as a format.
        spdlog::error("{}", e.what());
        spdlog::shutdown();
        return 1;
    }
}
