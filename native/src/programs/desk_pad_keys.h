// The keys of the typing pad, read from the bytes a terminal sends: text in
// UTF-8, control characters for Enter, Tab, Backspace and Ctrl+letter, and
// escape sequences for the keys that have no character (arrows, Home, F1...).
// Esc itself is a lone ESC byte, and Alt+letter arrives as ESC and the
// letter: the two can only be told apart by what follows, so a sequence that
// is not a known form gives Esc and then its bytes as keys of their own,
// and no byte is ever dropped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

struct PadKey {
    enum class Kind {
        character,  // `character` typed as text
        enter,
        tab,
        backspace,
        escape,
        ctrl_space,   // a terminal's Ctrl+Space (NUL): the pad plays the language hotkey
        ctrl_letter,  // `character` is the letter, 'A' to 'Z'
        other,        // a key the pad cannot type into the field: `name` says which
    };
    Kind kind = Kind::character;
    char32_t character = 0;
    std::string name;

    bool operator==(const PadKey&) const = default;
};

struct PadKeyReading {
    std::vector<PadKey> keys;
    // Bytes read; the rest starts a key still incomplete, to be read again
    // with the bytes that follow.
    std::size_t used = 0;
};

// Reads the whole keys at the front of `bytes`. With `no_more_soon` (nothing
// followed within the wait for the rest of a key) an incomplete key is read
// as what it is so far: a lone ESC as Esc, a cut escape sequence as Esc and
// its bytes, each byte of a cut UTF-8 sequence as a replacement character.
PadKeyReading read_pad_keys(std::string_view bytes, bool no_more_soon);

}  // namespace quillon
