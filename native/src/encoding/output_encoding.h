// Rendering a word in the output encoding that the settings name, and reading
// the rendered form on screen back into Unicode.
//
// The legacy encodings are typed as the characters that a single-byte Windows
// code page shows for each legacy byte (Windows-1252; the Windows-1258 map for
// "windows-1258"). Everything here is a pure function over constant tables, safe
// on any thread, and encoding needs no heap memory beyond its result.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "encoding/output_tables.h"
#include "settings/settings.h"

namespace quillon {

// The form to type for `word` (UTF-8). A character that a legacy table lacks is
// typed as "#", unless it is ASCII. Never fails.
std::string encode_output(std::string_view word, OutputEncoding encoding);
// The same into `out` (cleared first), so that a caller can reuse its buffer;
// `word` must not view `out` itself.
void encode_output_into(std::string& out, std::string_view word, OutputEncoding encoding);

// The word that `on_screen` was rendered from; none when the form cannot be read
// back (always for VIQR) or does not re-encode to exactly `on_screen`.
std::optional<std::string> decode_output(std::string_view on_screen, OutputEncoding encoding);

// The legacy bytes of `text` in `table`: the row's bytes for a character it
// holds, the character itself below U+0080, "#" otherwise.
std::string map_chars_by_table(std::string_view text, LegacyTable table);

// The inverse through `table`, reading `text` as characters of `page`: none when
// a character has no byte in the page or a byte from 0x80 up starts no row.
std::optional<std::string> unmap_chars_by_table(std::string_view text, LegacyTable table, CodePage page);

// Each byte as the character that the code page shows for it, in UTF-8.
std::string decode_cp1252_bytes(std::string_view bytes);
std::string decode_cp1258_bytes(std::string_view bytes);

}  // namespace quillon
