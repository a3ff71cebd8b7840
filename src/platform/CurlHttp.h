#pragma once

#include "platform/Dispatcher.h"
#include "platform/Http.h"

#include <memory>

namespace platform {

/// The desktop HTTP client: one libcurl multi handle driven by one worker thread. All
/// requests of a run share one in-memory cookie jar (the booking server keeps its login
/// session in a cookie), the DNS cache and TLS sessions; the multi handle reuses connections.
/// Only http and https are spoken, with TLS verification on. Completions are posted through
/// the dispatcher. Destroying the client aborts what is running; callbacks not yet delivered
/// are dropped.
class CurlHttp final : public Http {
public:
    explicit CurlHttp(Dispatcher& dispatcher);
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    void cancel(RequestId id) override;

protected:
    RequestId start(HttpRequest request, HttpCallback done) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
