/*
 * Backs the fuzz helpers with one mkdtemp folder, so processes running side by side never share
 * files. A function-local static owns the folder: its destructor runs at normal exit, but
 * std::abort skips it, so a failed check leaves the folder behind.
 */
#include "support/Fuzz.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace fuzz {

void fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: expectation failed: %s\n", file, line, what);
    std::abort();
}

namespace {

struct Scratch {
    std::filesystem::path dir;
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvessa-fuzz-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, which is why the pattern is a writable string
        // and can be taken as the path afterwards.
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        dir = pattern;
    }
    ~Scratch() {
        // With an error_code a failed removal is dropped; an exception leaving this destructor
        // would end the process.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

} // namespace

const std::filesystem::path& scratchDir() {
    static Scratch s;
    return s.dir;
}

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail("the scratch file could not be written", __FILE__, __LINE__);
}

} // namespace fuzz
