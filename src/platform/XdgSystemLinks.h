#pragma once

#include "platform/SystemLinks.h"

namespace platform {

/// The desktop: `xdg-open ADDRESS`, started directly (never through a shell), for the
/// schemes of isSystemLink only.
class XdgSystemLinks final : public SystemLinks {
public:
    bool open(const std::string& address) override;
    /// `xdg-open` with the file's absolute path.
    bool openFile(const std::filesystem::path& file) override;
};

} // namespace platform
