#pragma once

#include <filesystem>
#include <string>

namespace platform {

/// A back end built as a shared module of its own (libcurl, libsecret, libjpeg-turbo, SDL2 each
/// sit behind one), loaded with dlopen the first time it is needed, so a run that never needs it
/// never loads or binds those libraries. Modules stay loaded for the rest of the process.
///
///     auto make = platform::Module::find<Http* (*)(Dispatcher*)>("orvessa-curl", "orvessaMakeHttp", error);
class Module {
public:
    /// The entry point `symbol` of module `name` (the file `name`.so), or nullptr with `error`
    /// saying why. Looks in $ORVESSA_MODULE_DIR, then in the build's module folder, then in
    /// `modules/` beside the running program. Thread-safe.
    static void* symbol(const std::string& name, const char* symbol, std::string& error);

    template <class Fn>
    static Fn find(const std::string& name, const char* entry, std::string& error) {
        return reinterpret_cast<Fn>(symbol(name, entry, error));
    }
};

} // namespace platform
