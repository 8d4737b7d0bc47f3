#include "encoding/clipboard_text.h"

#include <cstring>

#include "text/utf.h"

namespace quillon {
namespace {

// The units of a locked text block, up to the first zero unit or the block's
// end: the block comes from another program and need not hold a zero at all.
std::u16string units_of_block(const void* memory, std::size_t bytes) {
    std::u16string units(bytes / sizeof(char16_t), u'\0');
    // Copied first: a block's memory makes no promise of alignment for char16_t.
    std::memcpy(units.data(), memory, units.size() * sizeof(char16_t));
    const std::size_t zero = units.find(u'\0');
    if (zero != std::u16string::npos) units.resize(zero);
    return units;
}

// A movable block holding `units`, unlocked again; 0 when it cannot be made.
ClipboardBlock make_text_block(ClipboardPort& clipboard, const std::u16string& units) {
    const std::size_t bytes = units.size() * sizeof(char16_t);
    const ClipboardBlock block = clipboard.allocate_block(bytes);
    if (block == 0) return 0;
    void* memory = clipboard.lock_block(block);
    if (memory == nullptr) {
        clipboard.free_block(block);
        return 0;
    }
    std::memcpy(memory, units.data(), bytes);
    clipboard.unlock_block(block);
    return block;
}

}  // namespace

std::optional<std::string> read_clipboard_text(ClipboardPort& clipboard) {
    if (!clipboard.open()) return std::nullopt;
    const ClipboardBlock block = clipboard.unicode_text();
    if (block == 0) {
        clipboard.close();
        return std::nullopt;
    }
    const void* memory = clipboard.lock_block(block);
    if (memory == nullptr) {
        clipboard.close();
        return std::nullopt;
    }
    // A size of 0 is the size query failing: even an empty text's block holds
    // its zero unit. Such a block is not read as empty text, which a conversion
    // would then write back over the user's text.
    const std::size_t bytes = clipboard.block_size(block);
    std::optional<std::string> text;
    if (bytes != 0) text = utf16_to_utf8(units_of_block(memory, bytes));
    clipboard.unlock_block(block);
    clipboard.close();
    return text;
}

bool write_clipboard_text(ClipboardPort& clipboard, std::string_view text) {
    std::u16string units = utf8_to_utf16(text);
    units.push_back(u'\0');
    const ClipboardBlock block = make_text_block(clipboard, units);
    if (block == 0) return false;
    if (!clipboard.open()) {
        clipboard.free_block(block);
        return false;
    }
    // Once set, the block is the clipboard's; until then it is ours to free.
    const bool handed_over = clipboard.empty() && clipboard.set_unicode_text(block);
    clipboard.close();
    if (!handed_over) clipboard.free_block(block);
    return handed_over;
}

}  // namespace quillon
