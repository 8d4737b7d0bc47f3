// The pairs by which the conversion tools read and write legacy text: VNI and
// TCVN3 as the characters that their bytes show in Windows-1252, each paired
// with the Unicode letter it stands for.
#pragma once

#include <array>
#include <string_view>

namespace quillon {

struct ConversionPair {
    std::u32string_view legacy;  // one or two characters, each below U+0100
    char32_t unicode;
};

// Every VNI Windows letter outside ASCII, as the output table types it, except
// Ỵ and ỵ, which are written here as Y and y followed by the nặng mark. Reading
// knows the output table's single bytes Î and î for them as well.
extern const std::array<ConversionPair, 134> VNI_CONVERSION_TABLE;

// The small vowels outside ASCII, đ, and the capitals Ă Â Đ Ê Ô Ơ Ư; a toned
// capital has no byte of its own in TCVN3 and so no pair. Writing gives it its
// small letter's byte, as the output table does: the letter keeps all but its case.
extern const std::array<ConversionPair, 74> TCVN3_CONVERSION_TABLE;

}  // namespace quillon
