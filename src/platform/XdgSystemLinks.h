#pragma once

#include "platform/SystemLinks.h"

namespace platform {

/// The desktop: `xdg-open ADDRESS`, started directly (never through a shell), for the
/// schemes of isSystemLink only.
class XdgSystemLinks final : public SystemLinks {
public:
    bool open(const std::string& address) override;
};

} // namespace platform
