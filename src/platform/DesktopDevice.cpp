/*
 * Reports the kernel's name, or "Linux" when uname fails.
 */
#include "platform/DesktopDevice.h"

#include <sys/utsname.h>

namespace platform {

std::string DesktopDevice::osName() const {
    utsname info{};
    if (::uname(&info) != 0) return "Linux";
    return info.sysname;
}

} // namespace platform
