/*
 * Defines the built-in shortcut table and copies it into a fresh ordered map on each call, so a
 * caller may change its map without touching the table.
 */
#include "abbreviation/auto_correct_table.h"

namespace quillon {

const std::array<AutoCorrectPair, 21> AUTO_CORRECT_TABLE = {{
    {"bt", "bình thường"}, {"dc", "được"},       {"dk", "được"},         {"dg", "đang"},   {"duoc", "được"},
    {"hok", "không"},      {"kb", "không biết"}, {"khong", "không"},     {"ko", "không"},  {"mk", "mình"},
    {"mik", "mình"},       {"ms", "mới"},        {"ntn", "như thế nào"}, {"ng", "người"},  {"nguoi", "người"},
    {"ns", "nói"},         {"oy", "rồi"},        {"tieng", "tiếng"},     {"trc", "trước"}, {"viet", "việt"},
    {"vs", "với"},
}};

AutoCorrectMap auto_correct_table() {
    AutoCorrectMap map;
    // emplace would keep the first of two equal keys; the table's 21 keys are all distinct, so
    // every pair lands.
    for (const auto& [key, correction] : AUTO_CORRECT_TABLE) map.emplace(key, correction);
    return map;
}

}  // namespace quillon
