#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display/EventDispatcher.h"
#include "display/EventLoop.h"
#include "display/Picture.h"
#include "platform/Http.h"

namespace app {

/// Loads one picture, from the booking server (base address + path) or, with the as-is flag,
/// from the application's own packaged files. Gives up after 30 s, drives the loading counter
/// like a request, decodes off the UI thread, and raises exactly one PicEvent in a later turn.
/// A loader is made for one picture and keeps itself alive until its result is out.
class PicLoader : public display::EventDispatcher, public std::enable_shared_from_this<PicLoader> {
public:
    static constexpr std::int64_t TIME_LIMIT_MS = 30000;

    ~PicLoader() override;

    void picLoad(const std::string& path, bool loading = true, bool asIs = false);
    /// Abandons the load: no event is raised (the counter is still lowered once).
    void close();
    /// True from picLoad until the result is out or the load was closed.
    bool pending() const { return pending_; }

private:
    void decodeBytes(platform::Bytes bytes);
    void finish(const char* type, display::PicturePtr picture);

    bool pending_ = false;
    platform::RequestId request_ = 0;
    display::TimerId timeout_ = 0;
};

} // namespace app
