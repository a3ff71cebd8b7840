#pragma once

#include "platform/Dispatcher.h"
#include "platform/Http.h"

#include <memory>
#include <string>

namespace platform {

/// The desktop HTTP client as the program uses it: the libcurl client (CurlHttp) lives in the
/// module "orvessa-curl", loaded on the first request, so a run that sends nothing never loads
/// libcurl and what it links. When the module cannot be loaded every request fails as a
/// transport error, in a later turn as any failure does.
class ModuleHttp final : public Http {
public:
    explicit ModuleHttp(Dispatcher& dispatcher);
    ~ModuleHttp() override;
    ModuleHttp(const ModuleHttp&) = delete;
    ModuleHttp& operator=(const ModuleHttp&) = delete;

    void cancel(RequestId id) override;
    /// True once the module has been loaded (for tests).
    bool loaded() const { return client_ != nullptr; }

protected:
    RequestId start(HttpRequest request, HttpCallback done) override;

private:
    Dispatcher& dispatcher_;
    std::unique_ptr<Http> client_;
    std::string failure_; // why the module could not be loaded; empty until tried
    RequestId failedId_ = 0;
};

} // namespace platform
