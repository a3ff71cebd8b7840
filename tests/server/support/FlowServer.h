#pragma once
// For tests that change data: a fresh fixture database per test (TestServer), served by a
// second listener with settings of the test's choosing (cheap password hashes, an SMS sender).

#include "TestServer.h"

#include "http/Settings.h"
#include "sms/SmsSender.h"

#include <functional>
#include <mutex>
#include <vector>

namespace orvessa::testing {

// Records what it is asked to deliver.
class RecordingSender : public sms::SmsSender {
public:
    bool deliver(const sms::OutgoingText& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        texts_.push_back(text);
        return true;
    }
    std::vector<sms::OutgoingText> texts() {
        std::lock_guard<std::mutex> lock(mutex_);
        return texts_;
    }

private:
    std::mutex mutex_;
    std::vector<sms::OutgoingText> texts_;
};

class FlowServer {
public:
    explicit FlowServer(const std::function<void(http::Settings&)>& tune = {});
    ~FlowServer();

    const Fixture& fx() const { return base_.fx(); }
    store::Store& store() { return base_.store(); }
    void setNow(util::CivilSeconds t) { base_.setNow(t); }
    const http::Settings& settings() const { return settings_; }
    const std::filesystem::path& dir() const { return base_.dir(); }
    int port() const { return port_; }
    std::size_t connections() const { return server_->connections(); }
    std::size_t bufferedBodyBytes() const { return server_->bufferedBodyBytes(); }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/massagist/"; }

    Answer get(const std::string& operation, const Vars& vars = {}, const std::string& cookie = "");
    Answer post(const std::string& pathAndQuery, const std::string& body, const std::string& cookie = "");
    Answer getPath(const std::string& path, const std::string& cookie = "", const httplib::Headers& extra = {});
    std::string login(const std::string& phone, const std::string& password = Fixture::password);

    // The order's state and the customer's balance as the API reports them.
    std::string orderState(std::int64_t orderId, const std::string& cookie);
    nlohmann::json balance(const std::string& phone, const std::string& password = Fixture::password);

private:
    TestServer base_;
    http::Settings settings_;
    std::unique_ptr<BookingServer> server_;
    std::thread thread_;
    int port_ = 0;
};

} // namespace orvessa::testing
