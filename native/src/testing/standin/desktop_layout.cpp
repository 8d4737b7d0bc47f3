/*
 * Maps between keys of the US layout and text in both directions, and gives scan codes and the
 * extended flag for virtual keys. Both tables must stay sorted by virtual key, because find_vk
 * searches them by binary search. The reverse lookup walks OEM_KEYS one entry at a time and needs
 * no order.
 */
#include "testing/standin/desktop_layout.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/input_codes.h"

namespace quillon {

namespace {

// The punctuation keys of the US layout, sorted by virtual key: unshifted
// and shifted character.
struct OemKey {
    std::uint16_t vk;
    char plain;
    char shifted;
};
constexpr std::array<OemKey, 11> OEM_KEYS{{
    {0xBA, ';', ':'},
    {0xBB, '=', '+'},
    {0xBC, ',', '<'},
    {0xBD, '-', '_'},
    {0xBE, '.', '>'},
    {0xBF, '/', '?'},
    {0xC0, '`', '~'},
    {0xDB, '[', '{'},
    {0xDC, '\\', '|'},
    {0xDD, ']', '}'},
    {0xDE, '\'', '"'},
}};

// The character Shift gives on each digit key, indexed by the digit: '1' with Shift is index 1,
// which is '!'.
constexpr std::string_view SHIFTED_DIGITS = ")!@#$%^&*(";

// Set-1 scan codes, sorted by virtual key.
struct ScanCode {
    std::uint16_t vk;
    std::uint16_t scan;
};
constexpr std::array<ScanCode, 82> SCAN_CODES{{
    {0x08, 0x0E}, {0x09, 0x0F}, {0x0D, 0x1C}, {0x10, 0x2A}, {0x11, 0x1D}, {0x12, 0x38}, {0x14, 0x3A}, {0x1B, 0x01},
    {0x20, 0x39}, {0x21, 0x49}, {0x22, 0x51}, {0x23, 0x4F}, {0x24, 0x47}, {0x25, 0x4B}, {0x26, 0x48}, {0x27, 0x4D},
    {0x28, 0x50}, {0x2D, 0x52}, {0x2E, 0x53}, {0x30, 0x0B}, {0x31, 0x02}, {0x32, 0x03}, {0x33, 0x04}, {0x34, 0x05},
    {0x35, 0x06}, {0x36, 0x07}, {0x37, 0x08}, {0x38, 0x09}, {0x39, 0x0A}, {0x41, 0x1E}, {0x42, 0x30}, {0x43, 0x2E},
    {0x44, 0x20}, {0x45, 0x12}, {0x46, 0x21}, {0x47, 0x22}, {0x48, 0x23}, {0x49, 0x17}, {0x4A, 0x24}, {0x4B, 0x25},
    {0x4C, 0x26}, {0x4D, 0x32}, {0x4E, 0x31}, {0x4F, 0x18}, {0x50, 0x19}, {0x51, 0x10}, {0x52, 0x13}, {0x53, 0x1F},
    {0x54, 0x14}, {0x55, 0x16}, {0x56, 0x2F}, {0x57, 0x11}, {0x58, 0x2D}, {0x59, 0x15}, {0x5A, 0x2C}, {0x5B, 0x5B},
    {0x5C, 0x5C}, {0x70, 0x3B}, {0x71, 0x3C}, {0x72, 0x3D}, {0x73, 0x3E}, {0x74, 0x3F}, {0x75, 0x40}, {0x76, 0x41},
    {0x77, 0x42}, {0x78, 0x43}, {0xA0, 0x2A}, {0xA1, 0x36}, {0xA2, 0x1D}, {0xA3, 0x1D}, {0xA4, 0x38}, {0xA5, 0x38},
    {0xBA, 0x27}, {0xBB, 0x0D}, {0xBC, 0x33}, {0xBD, 0x0C}, {0xBE, 0x34}, {0xBF, 0x35}, {0xC0, 0x29}, {0xDB, 0x1A},
    {0xDC, 0x2B}, {0xDD, 0x1B},
}};

// lower_bound needs the table sorted by vk, and an entry out of order can be missed. An absent key
// gives the table's end(), so callers compare with that table's own end.
template <typename Table>
auto find_vk(const Table& table, std::uint16_t vk) {
    auto it = std::lower_bound(table.begin(), table.end(), vk,
                               [](const auto& entry, std::uint16_t key) { return entry.vk < key; });
    return (it != table.end() && it->vk == vk) ? it : table.end();
}

}  // namespace

std::optional<char16_t> us_layout_char(std::uint16_t vk, bool shift, bool caps_lock, bool ctrl) {
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter ignores Shift and Caps Lock: 'A' gives 1 and 'Z' gives 26.
        if (ctrl) return static_cast<char16_t>(vk - 'A' + 1);
        // Shift and Caps Lock cancel each other: either one alone gives upper case, and both
        // together give lower case.
        const bool upper = shift != caps_lock;
        return static_cast<char16_t>(upper ? vk : vk - 'A' + 'a');
    }
    // Ctrl with any key other than a letter types nothing.
    if (ctrl) return std::nullopt;
    if (vk >= '0' && vk <= '9') {
        return static_cast<char16_t>(shift ? SHIFTED_DIGITS[vk - '0'] : vk);
    }
    switch (vk) {
        case vk::space: return u' ';
        // Enter gives a carriage return, which type_unit turns into a line feed.
        case vk::enter: return u'\r';
        case vk::tab: return u'\t';
        case vk::back: return u'\b';
        case vk::escape: return u'\x1b';
        default: break;
    }
    if (auto it = find_vk(OEM_KEYS, vk); it != OEM_KEYS.end()) {
        return static_cast<char16_t>(shift ? it->shifted : it->plain);
    }
    return std::nullopt;
}

// Inverts us_layout_char for one character, without Caps Lock. Lower-case letters, digits and
// plain punctuation need no Shift, while capitals and shifted symbols do. A line feed maps to
// Enter, and a carriage return or anything outside ASCII has no key.
std::optional<UsKeyStroke> us_layout_key(char32_t ch) {
    if (ch >= 'a' && ch <= 'z') return UsKeyStroke{static_cast<std::uint16_t>(ch - 'a' + 'A'), false};
    if (ch >= 'A' && ch <= 'Z') return UsKeyStroke{static_cast<std::uint16_t>(ch), true};
    if (ch >= '0' && ch <= '9') return UsKeyStroke{static_cast<std::uint16_t>(ch), false};
    if (ch == ' ') return UsKeyStroke{vk::space, false};
    if (ch == '\n') return UsKeyStroke{vk::enter, false};
    if (ch == '\t') return UsKeyStroke{vk::tab, false};
    // The cast to char keeps only the low byte, so the ch < 0x80 test stops a character such as
    // U+0121 from matching '!'. For example, '@' is found at index 2 and typed as Shift+2.
    if (auto at = SHIFTED_DIGITS.find(static_cast<char>(ch)); ch < 0x80 && at != std::string_view::npos) {
        return UsKeyStroke{static_cast<std::uint16_t>('0' + at), true};
    }
    for (const OemKey& key : OEM_KEYS) {
        if (ch == static_cast<char32_t>(key.plain)) return UsKeyStroke{key.vk, false};
        if (ch == static_cast<char32_t>(key.shifted)) return UsKeyStroke{key.vk, true};
    }
    return std::nullopt;
}

std::uint16_t us_scan_code(std::uint16_t vk) {
    auto it = find_vk(SCAN_CODES, vk);
    return it == SCAN_CODES.end() ? 0 : it->scan;
}

// Every key not listed here, left Ctrl and left Alt included, arrives without the extended flag.
bool is_extended_key(std::uint16_t vk) {
    switch (vk) {
        case vk::prior:
        case vk::next:
        case vk::end:
        case vk::home:
        case vk::left:
        case vk::up:
        case vk::right:
        case vk::down:
        case vk::insert:
        case vk::del:
        case vk::lwin:
        case vk::rwin:
        case vk::rcontrol:
        case vk::rmenu: return true;
        default: return false;
    }
}

}  // namespace quillon
