#pragma once

#include <string>
#include <string_view>

namespace app::address {

/// The three parts an address text is made of.
struct AddressParts {
    std::string city;
    std::string district;
    std::string detail;
    bool operator==(const AddressParts&) const = default;
};

/// "上海市 浦东区 世纪大道1号": the city up to its first "市" with "市" and a blank, the district
/// up to its first "区" with "区" and a blank (a single blank when there is none), then the
/// detail whole. Blanks typed into city and district are dropped, since a blank ends a part
/// when the text is read back.
std::string compose(std::string_view city, std::string_view district, std::string_view detail);

/// Reads a composed text back by its first two blanks; a text with fewer than two blanks is all
/// detail.
AddressParts parse(std::string_view text);

} // namespace app::address
