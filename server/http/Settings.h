#pragma once

#include "http/Front.h"
#include "util/DateTime.h"
#include "util/Money.h"
#include "util/Secrets.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace orvessa::sms {
class SmsSender;
}

namespace orvessa::http {

// What a deployment chooses; main() fills it from the command line.
struct Settings {
    std::string mediaDir = "media";
    util::CivilSeconds sessionLifetime = 30 * util::kDay;
    // Live sessions one user may hold (phones, browsers); a new login ends the oldest beyond it.
    int sessionsPerUser = 5;
    // Mark the session cookie Secure (when a TLS proxy stands in front).
    bool secureCookie = false;
    // Workers run complete requests only (the front reads them), so a few dozen serve
    // thousands of open connections.
    int threads = 64;
    std::size_t maxBodyBytes = 3 * 1024 * 1024;
    std::size_t maxHeadBytes = 16 * 1024;
    std::size_t maxHeaderLines = 100;
    std::chrono::milliseconds headTimeout{10000};
    std::chrono::milliseconds keepAliveTimeout{10000};
    std::size_t maxConnections = 4096;
    // Open connections from one client address (trusted proxies are not limited).
    std::size_t maxConnectionsPerAddress = 256;
    // Bodies above smallBodyBytes go only to the head photo upload, under its customer's session;
    // all bodies being read at once hold at most maxBufferedBodyBytes.
    std::size_t smallBodyBytes = 16 * 1024;
    std::size_t maxBufferedBodyBytes = 64 * 1024 * 1024;
    // A whole body and a whole answer end within their time, and move at least minTransferRate
    // bytes a second on average after transferGrace; a pause in either lasts at most
    // pauseTimeout.
    std::chrono::milliseconds bodyTimeout{60000};
    std::chrono::milliseconds answerTimeout{60000};
    std::size_t minTransferRate = 1024;
    std::chrono::milliseconds transferGrace{10000};
    std::chrono::milliseconds pauseTimeout{10000};
    // Argon2id runs at once at most this often (each takes the cost's memory).
    int maxConcurrentHashes = 4;
    // Wrong logins: per number and per client address within the window, then refused for
    // the lockout.
    int loginFailuresPerNumber = 5;
    int loginFailuresPerAddress = 20;
    // Look-ups of whether a number is registered from one client address within the login
    // window, then refused for as long.
    int phoneLookupsPerAddress = 20;
    // Wrong passwords for one number from any addresses within the window, after which each
    // further one makes the number wait a doubling pause (up to a minute) before the next try.
    int loginSlowAfter = 10;
    util::CivilSeconds loginWindow = 15 * util::kMinute;
    // Wrong text codes (registration, password reset) in a day for one number and from one client
    // address, across codes, after which each is refused them for a day.
    int codeFailuresPerNumberDay = 10;
    int codeFailuresPerAddressDay = 30;
    // Wrong coupon codes a customer may try in an hour.
    int couponFailuresPerHour = 10;
    // Code texts in an hour: from one client address, from one network (an IPv4 /24, an IPv6
    // /64), and from everyone.
    int codeTextsPerAddressHour = 10;
    int codeTextsPerNetworkHour = 100;
    int codeTextsPerHour = 1000;
    // Days ahead (today counts) a start may be booked; the app offers four.
    int bookingDays = 4;
    // The least time from now to a booked start, as the app counts it.
    util::CivilSeconds bookingLead = 90 * util::kMinute;
    // The most a technician may add to an order at its finish, in fen.
    util::Fen maxAddMoney = 10000 * 100;
    // How long before its booked start a technician may start an order.
    util::CivilSeconds startLead = 60 * util::kMinute;
    // The demo payment service: pages that settle payments without any provider. Off unless a
    // demo or a test turns it on.
    bool simulatedPayments = false;
    util::CivilSeconds paymentLifetime = 30 * util::kMinute;
    // How long a catalogue answer is reused; 0 asks the database every time. The server never
    // writes the catalogue, so this is how long an edit made straight in the database takes to
    // show on every instance.
    std::chrono::milliseconds catalogueKeep{1000};
    // Proxies (their addresses as the connection shows them) whose X-Forwarded-For names the
    // client, for the per-address limits; none: every peer is the client.
    std::vector<std::string> trustedProxies;
    // The number the operator's texts go to.
    std::string operatorMobile = "13900000000";
    // Argon2id cost of passwords set through registration and reset.
    util::PasswordCost passwordCost = util::PasswordCost::interactive();
    // Largest head photo accepted.
    std::size_t maxPhotoBytes = 2 * 1024 * 1024;
    // Largest picture (width × height) decoded for a head photo; decoding holds a few bytes
    // per pixel, so this bounds what one upload costs.
    std::size_t maxPhotoPixels = 4096 * 4096;
    // Delivers relayed texts; none keeps them in the outbox only.
    std::shared_ptr<sms::SmsSender> smsSender;
};

} // namespace orvessa::http
