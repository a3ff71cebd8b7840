#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace platform {

/// A one-page receipt as the app words it: a heading, its rows of label and value, the total
/// and a closing line.
struct Receipt {
    std::string title, subtitle;
    std::vector<std::pair<std::string, std::string>> rows;
    std::string totalLabel, totalValue;
    std::string footer;
};

/// Writes receipts as documents the system can open and print.
class Receipts {
public:
    virtual ~Receipts() = default;
    /// False when the file could not be written.
    virtual bool write(const std::filesystem::path& file, const Receipt& receipt) = 0;
};

} // namespace platform
