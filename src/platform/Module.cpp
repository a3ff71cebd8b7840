/*
 * Turns a module name and a symbol name into an address. The candidate folders are listed afresh
 * on each call, the first one that holds the file is used, and the entry point is looked up there.
 * Failure comes back as null with a message in `error`.
 */
#include "platform/Module.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

namespace platform {

namespace {

std::vector<std::filesystem::path> folders() {
    std::vector<std::filesystem::path> out;
    // A variable set to the empty string counts as unset.
    if (const char* dir = std::getenv("ORVESSA_MODULE_DIR"); dir && *dir) out.emplace_back(dir);
#ifdef ORVESSA_MODULE_DIR
    out.emplace_back(ORVESSA_MODULE_DIR);
#endif
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // A program at /opt/app/bin/tool adds /opt/app/bin/modules; when the link cannot be read, this
    // folder is left out.
    if (!ec) out.push_back(self.parent_path() / "modules");
    return out;
}

} // namespace

void* Module::symbol(const std::string& name, const char* symbol, std::string& error) {
    // dlopen itself is thread-safe; the lock only keeps two first uses from both reporting.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::string tried;
    for (const auto& folder : folders()) {
        auto file = folder / (name + ".so");
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) {
            tried += (tried.empty() ? "" : ", ") + file.string();
            continue;
        }
        // RTLD_LOCAL: what the module links stays its own; nothing else binds against it.
        void* handle = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
        // A file that exists but does not load ends the search, so its error is reported and no
        // later folder is tried.
        if (!handle) {
            const char* why = dlerror();
            error = "cannot load " + file.string() + ": " + (why ? why : "unknown error");
            return nullptr;
        }
        dlerror();
        void* entry = dlsym(handle, symbol);
        if (!entry) {
            error = file.string() + " has no entry point " + symbol;
            return nullptr;
        }
        // The handle is never closed, which keeps the returned address valid.
        return entry;
    }
    error = "no module " + name + ".so (looked for " + tried + ")";
    return nullptr;
}

} // namespace platform
