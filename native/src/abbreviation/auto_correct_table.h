// The built-in auto-correct pairs (common chat shortcuts).
//
//   AUTO_CORRECT_TABLE: 21 pairs, lower-case ASCII key -> precomposed text.
//   auto_correct_table (): a new map holding exactly those pairs.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace quillon {

using AutoCorrectMap = std::map<std::string, std::string, std::less<>>;

struct AutoCorrectPair {
    std::string_view key;
    std::string_view correction;
};

extern const std::array<AutoCorrectPair, 21> AUTO_CORRECT_TABLE;

AutoCorrectMap auto_correct_table();

}  // namespace quillon
