#include "encoding/code_pages.h"

#include <algorithm>

namespace quillon {
namespace {

struct CharByte {
    char32_t character;
    std::uint8_t byte;
};

// Every byte of a code page keyed by its character, sorted by character; when two
// bytes show the same character only the lowest is kept.
using ByteIndex = std::array<CharByte, 256>;

constexpr ByteIndex build_byte_index(CodePage page) {
    ByteIndex index{};
    for (int byte = 0; byte < 256; ++byte) {
        index[byte] = {code_page_to_char(page, static_cast<std::uint8_t>(byte)), static_cast<std::uint8_t>(byte)};
    }
    std::sort(index.begin(), index.end(), [](const CharByte& a, const CharByte& b) {
        return a.character != b.character ? a.character < b.character : a.byte < b.byte;
    });
    return index;
}

constexpr ByteIndex CP1252_BYTES = build_byte_index(CodePage::Windows1252);
constexpr ByteIndex CP1258_BYTES = build_byte_index(CodePage::Windows1258);

}  // namespace

std::optional<std::uint8_t> code_page_byte_of(CodePage page, char32_t character) {
    if (character < 0x80) return static_cast<std::uint8_t>(character);
    const ByteIndex& index = page == CodePage::Windows1258 ? CP1258_BYTES : CP1252_BYTES;
    // lower_bound finds the first, hence lowest, byte of an equal run.
    const auto found = std::lower_bound(index.begin(), index.end(), character,
                                        [](const CharByte& entry, char32_t c) { return entry.character < c; });
    if (found == index.end() || found->character != character) return std::nullopt;
    return found->byte;
}

}  // namespace quillon
