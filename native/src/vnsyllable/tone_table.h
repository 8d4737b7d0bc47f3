// The Vietnamese vowel letters and their toned forms.
//
// `Tone` numbers the five tones in the order of the Telex keys f, s, r, x, j;
// `TONE_TABLE` gives the precomposed lower-case letter for each vowel letter
// (rows in the order of VOWEL_LETTERS) and tone (columns).
// `vowel_row` finds the row of a toneless lower-case vowel letter.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace quillon {

using Tone = std::uint8_t;
inline constexpr Tone TONE_HUYEN = 0;
inline constexpr Tone TONE_SAC = 1;
inline constexpr Tone TONE_HOI = 2;
inline constexpr Tone TONE_NGA = 3;
inline constexpr Tone TONE_NANG = 4;
inline constexpr std::size_t TONE_COUNT = 5;

inline constexpr std::array<char32_t, 12> VOWEL_LETTERS = {
    U'a', U'ă', U'â', U'e', U'ê', U'i', U'o', U'ô', U'ơ', U'u', U'ư', U'y',
};

// All cells lie in the Basic Multilingual Plane.
inline constexpr char16_t TONE_TABLE[12][TONE_COUNT] = {
    {u'à', u'á', u'ả', u'ã', u'ạ'}, {u'ằ', u'ắ', u'ẳ', u'ẵ', u'ặ'}, {u'ầ', u'ấ', u'ẩ', u'ẫ', u'ậ'},
    {u'è', u'é', u'ẻ', u'ẽ', u'ẹ'}, {u'ề', u'ế', u'ể', u'ễ', u'ệ'}, {u'ì', u'í', u'ỉ', u'ĩ', u'ị'},
    {u'ò', u'ó', u'ỏ', u'õ', u'ọ'}, {u'ồ', u'ố', u'ổ', u'ỗ', u'ộ'}, {u'ờ', u'ớ', u'ở', u'ỡ', u'ợ'},
    {u'ù', u'ú', u'ủ', u'ũ', u'ụ'}, {u'ừ', u'ứ', u'ử', u'ữ', u'ự'}, {u'ỳ', u'ý', u'ỷ', u'ỹ', u'ỵ'},
};

// The row of TONE_TABLE for a toneless lower-case vowel letter.
constexpr std::optional<std::size_t> vowel_row(char32_t letter) {
    for (std::size_t row = 0; row < VOWEL_LETTERS.size(); ++row) {
        if (VOWEL_LETTERS[row] == letter) return row;
    }
    return std::nullopt;
}

// The toned lower-case letter; `letter` must be a toneless lower-case vowel.
constexpr std::optional<char32_t> toned_letter(char32_t letter, Tone tone) {
    const auto row = vowel_row(letter);
    if (!row || tone >= TONE_COUNT) return std::nullopt;
    return static_cast<char32_t>(TONE_TABLE[*row][tone]);
}

}  // namespace quillon
