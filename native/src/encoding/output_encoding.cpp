/*
 * Turns a UTF-8 word into the form that the chosen output encoding types, and reads such forms
 * back. For the legacy encodings each character is looked up with output_row_of, and the row's
 * typed form is emitted; composed Unicode is produced by canonical decomposition. For composed
 * Unicode and the legacy tables, reading back ends with a round-trip check: a candidate is
 * returned only when encoding it again gives exactly the screen text. map_chars_by_table and
 * unmap_chars_by_table work on raw legacy bytes rather than on code-page characters, and the
 * unmapping first turns each character back into its code-page byte.
 */
#include "encoding/output_encoding.h"

#include "encoding/normalization.h"
#include "text/utf.h"

namespace quillon {
namespace {

// Unicode and UnicodeComposed have no legacy table, and each other value gets the table of the
// same name; encode_output_into and decode_output use the empty result to tell the Unicode
// branches from the legacy one.
std::optional<LegacyTable> legacy_table_of(OutputEncoding encoding) {
    switch (encoding) {
        case OutputEncoding::Tcvn3: return LegacyTable::Tcvn3;
        case OutputEncoding::VniWindows: return LegacyTable::VniWindows;
        case OutputEncoding::Viqr: return LegacyTable::Viqr;
        case OutputEncoding::Windows1258: return LegacyTable::Windows1258;
        case OutputEncoding::Unicode:
        case OutputEncoding::UnicodeComposed: break;
    }
    return std::nullopt;
}

// A character without a row stands for itself below U+0080 and for "#" above.
char byte_without_row(char32_t c) { return c < 0x80 ? static_cast<char>(c) : '#'; }

// Emits the typed form of each character's row, which is the row's legacy bytes already shown as
// characters of the table's code page, in UTF-8. The result is therefore UTF-8 text, not raw
// bytes.
void append_typed_legacy(std::string& out, std::string_view word, LegacyTable table) {
    // No character is typed longer than twice its UTF-8 length.
    out.reserve(out.size() + 2 * word.size());
    std::size_t pos = 0;
    while (pos < word.size()) {
        const char32_t c = next_utf8(word, pos);
        if (const auto row = output_row_of(c)) {
            out.append(typed_form(table, *row));
        } else {
            out.push_back(byte_without_row(c));  // ASCII and "#" look the same in both code pages
        }
    }
}

// Whether `on_screen` is what `append_typed_legacy` types for `word`, compared
// piece by piece so that reading a word back needs no second copy of it.
bool types_as_legacy(std::string_view word, LegacyTable table, std::string_view on_screen) {
    // Walks `word` exactly as append_typed_legacy does, and at each step consumes the matching
    // prefix of `on_screen`. Any leftover screen text means the forms differ: the word "ab"
    // against the screen text "abc" consumes "a", then "b", leaves "c", and returns false.
    std::size_t pos = 0;
    while (pos < word.size()) {
        const char32_t c = next_utf8(word, pos);
        const auto row = output_row_of(c);
        const char without_row = byte_without_row(c);
        // A one-byte view of the local `without_row`, used only within this iteration.
        const std::string_view typed = row ? typed_form(table, *row) : std::string_view(&without_row, 1);
        if (!on_screen.starts_with(typed)) return false;
        on_screen.remove_prefix(typed.size());
    }
    return on_screen.empty();
}

// Each input byte yields exactly one character, so the reserve is only a size hint.
std::string decode_code_page_bytes(std::string_view bytes, CodePage page) {
    std::string out;
    out.reserve(2 * bytes.size());
    for (char byte : bytes) append_utf8(out, code_page_to_char(page, static_cast<std::uint8_t>(byte)));
    return out;
}

}  // namespace

// UnicodeComposed output is the canonical decomposition of the word, with base letters followed by
// combining marks. Legacy tables type through append_typed_legacy, and plain Unicode copies the
// word unchanged.
void encode_output_into(std::string& out, std::string_view word, OutputEncoding encoding) {
    out.clear();
    if (encoding == OutputEncoding::UnicodeComposed) {
        append_canonical_decomposition(out, word);
    } else if (const auto table = legacy_table_of(encoding)) {
        append_typed_legacy(out, word, *table);
    } else {
        out.assign(word);
    }
}

std::string encode_output(std::string_view word, OutputEncoding encoding) {
    std::string out;
    encode_output_into(out, word, encoding);
    return out;
}

std::optional<std::string> decode_output(std::string_view on_screen, OutputEncoding encoding) {
    // Only a form that this encoding would have typed reads back.
    switch (encoding) {
        case OutputEncoding::Viqr: return std::nullopt;
        // Composing the screen text gives the candidate. The re-encoding check rejects screen text
        // that is not exactly the decomposition of its own composition; already precomposed text
        // such as "á" composes to itself, decomposes to something else, and so gives none.
        case OutputEncoding::UnicodeComposed: {
            std::string candidate = canonical_composition(on_screen);
            if (encode_output(candidate, encoding) != on_screen) return std::nullopt;
            return candidate;
        }
        case OutputEncoding::Tcvn3:
        case OutputEncoding::VniWindows:
        case OutputEncoding::Windows1258: {
            // These three encodings each have a table in legacy_table_of, so the optional holds a
            // value here.
            const LegacyTable table = *legacy_table_of(encoding);
            // Unmapping picks one row for each byte run, so typing the candidate again and
            // comparing it with the screen text confirms that the reading reproduces it exactly.
            auto candidate = unmap_chars_by_table(on_screen, table, code_page_of(table));
            if (!candidate || !types_as_legacy(*candidate, table, on_screen)) return std::nullopt;
            return candidate;
        }
        case OutputEncoding::Unicode:
        // Plain Unicode, and any value that the switch does not name, reads back as the screen
        // text unchanged.
        default: return std::string(on_screen);
    }
}

// Unlike append_typed_legacy, this emits the row's raw legacy bytes rather than their code-page
// characters. Bytes from 0x80 up appear as themselves, so the result need not be valid UTF-8.
std::string map_chars_by_table(std::string_view text, LegacyTable table) {
    const OutputTable& rows = output_table(table);
    std::string bytes;
    bytes.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = next_utf8(text, pos);
        if (const auto row = output_row_of(c)) {
            bytes.append(rows[*row].byte_string());
        } else {
            bytes.push_back(byte_without_row(c));
        }
    }
    return bytes;
}

// Works in two passes. First each character of `text` goes back to the byte that `page` shows it
// as, and any character without such a byte fails the whole text. Then the bytes are cut greedily
// into rows.
std::optional<std::string> unmap_chars_by_table(std::string_view text, LegacyTable table, CodePage page) {
    std::string bytes;
    bytes.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = code_page_byte_of(page, next_utf8(text, pos));
        if (!byte) return std::nullopt;
        bytes.push_back(static_cast<char>(*byte));
    }
    const OutputTable& rows = output_table(table);
    std::string candidate;
    candidate.reserve(2 * bytes.size());
    std::string_view rest = bytes;
    while (!rest.empty()) {
        // The longest row starting here wins. A byte below 0x80 that begins no row is kept as
        // itself, so digits and punctuation pass.
        if (const auto match = longest_row_at(table, rest)) {
            append_utf8(candidate, rows[match->row].character);
            rest.remove_prefix(match->length);
        } else if (static_cast<std::uint8_t>(rest.front()) < 0x80) {
            candidate.push_back(rest.front());
            rest.remove_prefix(1);
        } else {
            return std::nullopt;
        }
    }
    return candidate;
}

// Each wrapper fixes the code page for decode_code_page_bytes.
std::string decode_cp1252_bytes(std::string_view bytes) { return decode_code_page_bytes(bytes, CodePage::Windows1252); }
std::string decode_cp1258_bytes(std::string_view bytes) { return decode_code_page_bytes(bytes, CodePage::Windows1258); }

}  // namespace quillon
