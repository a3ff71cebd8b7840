#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// True for the addresses the system may be handed: "tel:", "sms:", "http://" and "https://"
/// (scheme in any case), with no control characters.
bool isSystemLink(std::string_view address);

/// Hands calls, texts and web links to the system (dialer, message composer, browser).
/// Nothing comes back.
class SystemLinks {
public:
    virtual ~SystemLinks() = default;
    /// False when the address was refused or could not be handed over.
    virtual bool open(const std::string& address) = 0;
    /// Opens a file the app wrote (a calendar entry, a receipt) with the system's program for
    /// its kind. False when it is not an existing regular file or could not be handed over.
    virtual bool openFile(const std::filesystem::path& file) = 0;
};

} // namespace platform
