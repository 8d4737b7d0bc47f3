// Recognising English words typed in Vietnamese mode. Many English words
// are also valid sequences of Telex mark and tone keys; these functions
// decide, from the raw keys and the word the engine made of them, when the
// user meant English and should get the keys back as typed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

struct TypingEngine;

// The language of a finished word, remembered for the next word.
using WordLanguage = std::uint8_t;
inline constexpr WordLanguage WORD_UNDECIDED = 0;
inline constexpr WordLanguage WORD_VIETNAMESE = 1;
inline constexpr WordLanguage WORD_ENGLISH = 2;

// How safe it is to keep a short English word as typed:
// 0 always, 1 unless the previous word was Vietnamese,
// 2 only after an English word, 255 not a short English word.
using ShortEnglishClass = std::uint8_t;
inline constexpr ShortEnglishClass SHORT_ENGLISH_ALWAYS_CLASS = 0;
inline constexpr ShortEnglishClass SHORT_ENGLISH_UNLESS_VIETNAMESE_CLASS = 1;
inline constexpr ShortEnglishClass SHORT_ENGLISH_AFTER_ENGLISH_CLASS = 2;
inline constexpr ShortEnglishClass NOT_SHORT_ENGLISH = 255;

// English words whose keys hold a doubled tone key (ss, ff, rr, xx, jj),
// alone or with a common suffix. ASCII letters compare case-insensitively.
// Takes the raw keys as the engine holds them.
bool is_english_word(std::u32string_view word);

ShortEnglishClass short_english_class(std::string_view word);

// No short English word is longer.
inline constexpr std::size_t SHORT_ENGLISH_MAX_LETTERS = 5;
// The same for a word of ASCII letters given as one integer, each letter in
// lower case, the first highest (letters = letters << 8 | (key | 0x20) for
// each key): the word walk packs its keys so as it goes, and asks no loop
// over them.
ShortEnglishClass short_english_class_of_letters(std::uint64_t letters);

// At word end with autoEnglish on: the raw keys, when the shown word is no
// complete Vietnamese syllable; nothing when the shown word should stay.
std::optional<std::string> english_restore(const TypingEngine& engine, std::string_view raw, std::string_view shown);
// The same decision with the setting passed in directly.
std::optional<std::string> english_restore(bool auto_english, std::string_view raw, std::string_view shown);

// The language of a finished word. Reads nothing of the engine.
WordLanguage word_language(const TypingEngine& engine, std::string_view raw, std::string_view shown);
WordLanguage word_language(std::string_view raw, std::string_view shown);

}  // namespace quillon
