#pragma once
// What the fuzz targets share: a check that holds in every build type, and a private scratch
// folder for targets whose input is a file.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace fuzz {

/// Reports a broken expectation and aborts, so the fuzzer keeps the input (NDEBUG or not).
[[noreturn]] void fail(const char* what, const char* file, int line);

/// A folder of this process, made on first use and removed when the process ends normally.
const std::filesystem::path& scratchDir();

/// Writes `bytes` to `file` whole (creating folders on the way).
void writeFile(const std::filesystem::path& file, std::string_view bytes);

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace fuzz

#define FUZZ_CHECK(cond) ((cond) ? (void)0 : ::fuzz::fail(#cond, __FILE__, __LINE__))
