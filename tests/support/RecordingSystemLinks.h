/*
 * Logs each address or file before judging it, so refused ones are listed too; nothing is opened,
 * and the answer comes from isSystemLink or from the file on disk.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/SystemLinks.h"

namespace support {

/// Records what it was handed; for tests.
class RecordingSystemLinks final : public platform::SystemLinks {
public:
    bool open(const std::string& address) override {
        opened.push_back(address);
        return platform::isSystemLink(address);
    }
    bool openFile(const std::filesystem::path& file) override {
        openedFiles.push_back(file);
        return std::filesystem::is_regular_file(file);
    }
    std::vector<std::string> opened;
    std::vector<std::filesystem::path> openedFiles;
};

} // namespace support
