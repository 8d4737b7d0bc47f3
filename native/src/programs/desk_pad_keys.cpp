/*
 * Splits bytes from a raw terminal into PadKeys: printable ASCII and valid UTF-8 become
 * characters, control bytes become Tab, Enter, Backspace, Ctrl+Space or Ctrl+letter, escape
 * sequences become named keys of kind other, and a lone ESC becomes Escape. read_pad_keys stops
 * before a key that may still be arriving unless no_more_soon is set, and reports in used how many
 * bytes it consumed, so the caller keeps the rest for its next call.
 */
#include "programs/desk_pad_keys.h"

#include <optional>

#include "text/utf.h"

namespace quillon {

namespace {

constexpr char ESC = '\x1b';

// Compares the byte as unsigned, so bytes above 0x7F are not negative where char is signed.
bool in_range(char c, int low, int high) {
    const int value = static_cast<unsigned char>(c);
    return value >= low && value <= high;
}

PadKey key_of(PadKey::Kind kind, char32_t character = 0) { return PadKey{kind, character, {}}; }
PadKey other_key(std::string name) { return PadKey{PadKey::Kind::other, 0, std::move(name)}; }

// The name of a key sent as ESC [ parameters final, or as ESC O final.
std::string escape_key_name(std::string_view parameters, char final) {
    switch (final) {
        case 'A': return "Up";
        case 'B': return "Down";
        case 'C': return "Right";
        case 'D': return "Left";
        case 'H': return "Home";
        case 'F': return "End";
        case 'Z': return "Shift+Tab";
        case 'P': return "F1";
        case 'Q': return "F2";
        case 'R': return "F3";
        case 'S': return "F4";
        case '~': break;
        default: return "that key";
    }
    // Only the leading digits count: for parameters "15;2" the number is 15 and what follows ';'
    // is dropped.
    int number = 0;
    for (const char c : parameters) {
        if (c < '0' || c > '9') break;
        number = number * 10 + (c - '0');
    }
    switch (number) {
        case 1:
        case 7: return "Home";
        case 2: return "Insert";
        case 3: return "Delete";
        case 4:
        case 8: return "End";
        case 5: return "Page Up";
        case 6: return "Page Down";
        default: break;
    }
    // F5 to F12 skip 16 and 22.
    static constexpr int F_KEYS[] = {15, 17, 18, 19, 20, 21, 23, 24};
    // The index gives the name: 15 is F5 and 24 is F12; e.g. 21 sits at index 5, giving F10.
    for (int i = 0; i < 8; ++i) {
        if (number == F_KEYS[i]) return "F" + std::to_string(5 + i);
    }
    return "that key";
}

struct Sequence {
    enum class Shape { complete, incomplete, malformed };
    // A default Sequence is malformed, which read_sequence returns as {} for a bad final byte.
    Shape shape = Shape::malformed;
    std::size_t length = 0;  // with its ESC, when complete
    std::string name;
};

// The escape sequence at the front of `bytes`, which starts with ESC and one
// more byte, '[' or 'O'.
Sequence read_sequence(std::string_view bytes) {
    if (bytes[1] == 'O') {
        if (bytes.size() < 3) return {Sequence::Shape::incomplete, 0, {}};
        if (!in_range(bytes[2], 0x40, 0x7E)) return {};
        return {Sequence::Shape::complete, 3, escape_key_name({}, bytes[2])};
    }
    // CSI: parameter bytes, intermediate bytes, one final byte.
    std::size_t pos = 2;
    while (pos < bytes.size() && in_range(bytes[pos], 0x30, 0x3F)) ++pos;
    const std::string_view parameters = bytes.substr(2, pos - 2);
    while (pos < bytes.size() && in_range(bytes[pos], 0x20, 0x2F)) ++pos;
    // Running out before a final byte means the sequence may still be arriving; e.g. ESC [ 1 5
    // waits for its '~'.
    if (pos == bytes.size()) return {Sequence::Shape::incomplete, 0, {}};
    if (!in_range(bytes[pos], 0x40, 0x7E)) return {};
    return {Sequence::Shape::complete, pos + 1, escape_key_name(parameters, bytes[pos])};
}

// Bytes of the UTF-8 sequence its lead byte starts; none for a byte that
// starts none.
std::optional<std::size_t> utf8_length(unsigned char lead) {
    // Continuation bytes 0x80 to 0xBF, 0xC0, 0xC1 and 0xF5 upward start no sequence.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return std::nullopt;
}

PadKey control_key(unsigned char byte) {
    switch (byte) {
        case 0x00: return key_of(PadKey::Kind::ctrl_space);
        case '\t': return key_of(PadKey::Kind::tab);
        case '\r':
        case '\n': return key_of(PadKey::Kind::enter);
        case 0x08:
        case 0x7F: return key_of(PadKey::Kind::backspace);
        case 0x1C: return other_key("Ctrl+\\");
        case 0x1D: return other_key("Ctrl+]");
        case 0x1E: return other_key("Ctrl+^");
        case 0x1F: return other_key("Ctrl+_");
        // The remaining bytes 0x01 to 0x1A map to letters; e.g. 0x11 gives 'A' + 16 = 'Q'.
        default: return key_of(PadKey::Kind::ctrl_letter, U'A' + byte - 1);
    }
}

}  // namespace

PadKeyReading read_pad_keys(std::string_view bytes, bool no_more_soon) {
    PadKeyReading reading;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[pos]);
        if (byte == ESC) {
            const std::string_view rest = bytes.substr(pos);
            // A final lone ESC may begin a sequence still arriving, so it stays unread until
            // no_more_soon.
            if (rest.size() == 1 && !no_more_soon) break;
            if (rest.size() > 1 && (rest[1] == '[' || rest[1] == 'O')) {
                Sequence sequence = read_sequence(rest);
                if (sequence.shape == Sequence::Shape::incomplete && !no_more_soon) break;
                if (sequence.shape == Sequence::Shape::complete) {
                    reading.keys.push_back(other_key(std::move(sequence.name)));
                    pos += sequence.length;
                    continue;
                }
            }
            // Esc alone, or Alt held with the key that follows: Esc, and the
            // bytes after it are read as keys of their own.
            reading.keys.push_back(key_of(PadKey::Kind::escape));
            // Only the ESC is consumed; a malformed sequence's later bytes become ordinary keys on
            // the next passes.
            ++pos;
        } else if (byte < 0x20 || byte == 0x7F) {
            reading.keys.push_back(control_key(byte));
            ++pos;
        } else if (byte < 0x80) {
            reading.keys.push_back(key_of(PadKey::Kind::character, byte));
            ++pos;
        } else {
            const std::optional<std::size_t> length = utf8_length(byte);
            // A truncated character waits like an incomplete sequence; once no_more_soon it
            // becomes one replacement character.
            if (length && bytes.size() - pos < *length && !no_more_soon) break;
            const std::string_view sequence = bytes.substr(pos, length.value_or(1));
            // Bad bytes inside, such as lead 0xE2 followed by 'a', give one replacement character
            // and consume only the lead, so 'a' is read next.
            if (length && sequence.size() == *length && utf8_valid_up_to(sequence) == *length) {
                std::size_t decoded = 0;
                reading.keys.push_back(key_of(PadKey::Kind::character, next_utf8(sequence, decoded)));
                pos += *length;
            } else {
                reading.keys.push_back(key_of(PadKey::Kind::character, REPLACEMENT_CHARACTER));
                ++pos;
            }
        }
    }
    // The bytes from pos on are left for a later call; the caller erases only the first used
    // bytes.
    reading.used = pos;
    return reading;
}

}  // namespace quillon
