#include "encoding/convert_text.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "encoding/conversion_tables.h"
#include "encoding/normalization.h"
#include "encoding/output_tables.h"
#include "text/utf.h"

namespace quillon {
namespace {

using Bytes = std::array<bool, 256>;

// A short UTF-8 text kept inline, written out with one fixed-size copy.
struct Utf8Piece {
    std::array<char, 4> bytes{};
    std::uint8_t length = 0;

    static Utf8Piece of(std::u32string_view text) {
        std::string utf8;
        for (char32_t c : text) append_utf8(utf8, c);
        return of_utf8(utf8);
    }
    static Utf8Piece of_utf8(std::string_view utf8) {
        Utf8Piece piece;
        if (utf8.size() > piece.bytes.size()) return piece;  // longer than any pair's text
        std::memcpy(piece.bytes.data(), utf8.data(), utf8.size());
        piece.length = static_cast<std::uint8_t>(utf8.size());
        return piece;
    }
};

// Neither direction makes a text more than half as long again: the longest
// growth is a two-byte character becoming three bytes. The slack lets every
// piece be copied whole.
constexpr std::size_t PIECE_SLACK = 4;
std::size_t output_bound(std::size_t input_bytes) { return input_bytes + input_bytes / 2 + PIECE_SLACK; }

// Writes into a buffer sized by output_bound, trimmed when done.
class PieceWriter {
public:
    explicit PieceWriter(std::size_t input_bytes) : out_(output_bound(input_bytes), '\0'), end_(out_.data()) {}

    void byte(char b) { *end_++ = b; }
    void bytes(const char* from, std::size_t count) {
        std::memcpy(end_, from, count);
        end_ += count;
    }
    void piece(const Utf8Piece& p) {
        std::memcpy(end_, p.bytes.data(), p.bytes.size());
        end_ += p.length;
    }
    std::string finish() && {
        out_.resize(static_cast<std::size_t>(end_ - out_.data()));
        return std::move(out_);
    }

private:
    std::string out_;
    char* end_;
};

// Each letter outside ASCII of a keyboard's output table, as the keyboard types it.
template <typename Visit>
void for_each_typed_letter(LegacyTable keyboard, Visit visit) {
    const OutputTable& rows = output_table(keyboard);
    for (std::size_t row = 0; row < OUTPUT_LETTER_ROWS; ++row) {
        if (rows[row].character >= 0x80) visit(rows[row].character, typed_form(keyboard, row));
    }
}

// Legacy text to Unicode: the pairs keyed by their first character (below
// U+0100), and by their second one for the two-character pairs.
class LegacyReader {
public:
    // Text that the keyboard typed reads back too: where its form of a letter
    // is no pair's legacy text (VNI's single-byte Ỵ ỵ), that form is read as well.
    LegacyReader(const auto& table, LegacyTable keyboard) {
        slot_.fill(-1);
        for (const ConversionPair& pair : table) add(pair.legacy, pair.unicode);
        for_each_typed_letter(keyboard,
                              [this](char32_t letter, std::string_view typed) { add(utf8_to_u32(typed), letter); });
    }

    std::string read(std::string_view text) const {
        const auto* src = reinterpret_cast<const unsigned char*>(text.data());
        const std::size_t n = text.size();
        PieceWriter out(n);
        std::size_t pos = 0;
        while (pos < n) {
            if (!stops_[src[pos]]) {
                out.byte(static_cast<char>(src[pos++]));
                continue;
            }
            std::size_t after_first = pos;
            const int first = latin1_at(src, n, after_first);
            if (first < 0) {  // a lead byte without its continuation
                out.byte(static_cast<char>(src[pos++]));
                continue;
            }
            // The longest pair wins: try the two-character ones first.
            if (const int slot = slot_[first]; slot >= 0 && after_first < n) {
                std::size_t after_second = after_first;
                const int next = latin1_at(src, n, after_second);
                if (next >= 0 && second_[static_cast<std::size_t>(slot)][next].length != 0) {
                    out.piece(second_[static_cast<std::size_t>(slot)][next]);
                    pos = after_second;
                    continue;
                }
            }
            if (single_[first].length != 0) {
                out.piece(single_[first]);
            } else {
                out.bytes(text.data() + pos, after_first - pos);
            }
            pos = after_first;
        }
        return std::move(out).finish();
    }

private:
    // Keeps the first letter given for a legacy text.
    void add(std::u32string_view legacy, char32_t letter) {
        // Legacy text keeps to Latin-1 characters (tested); nothing else could be indexed here.
        if (legacy.empty() || legacy.size() > 2) return;
        for (char32_t c : legacy) {
            if (c >= 0x100) return;
        }
        const char32_t first = legacy[0];
        const Utf8Piece unicode = Utf8Piece::of(std::u32string_view(&letter, 1));
        Utf8Piece* target = nullptr;
        if (legacy.size() == 1) {
            target = &single_[first];
        } else {
            if (slot_[first] < 0) {
                slot_[first] = static_cast<std::int16_t>(second_.size());
                second_.emplace_back();
            }
            target = &second_[static_cast<std::size_t>(slot_[first])][legacy[1]];
        }
        if (target->length != 0) return;
        *target = unicode;
        stops_[first < 0x80 ? first : 0xC0 | (first >> 6)] = true;
    }

    // The character below U+0100 at `pos` (which must lie inside the text),
    // advancing past it; -1 (and no advance) for anything else.
    static int latin1_at(const unsigned char* src, std::size_t n, std::size_t& pos) {
        const unsigned char lead = src[pos];
        if (lead < 0x80) {
            ++pos;
            return lead;
        }
        if ((lead == 0xC2 || lead == 0xC3) && pos + 1 < n && is_utf8_continuation(src[pos + 1])) {
            const int c = ((lead & 0x1F) << 6) | (src[pos + 1] & 0x3F);
            pos += 2;
            return c;
        }
        return -1;
    }

    Bytes stops_{};                         // UTF-8 bytes that can begin a pair
    std::array<Utf8Piece, 256> single_{};   // first character -> its one-character pair's letter
    std::array<std::int16_t, 256> slot_{};  // first character -> row of `second_`; -1: none
    std::vector<std::array<Utf8Piece, 256>> second_;
};

// Unicode to legacy text: the legacy text of each letter, already in UTF-8.
class LegacyWriter {
public:
    // A letter that no pair holds is written as the keyboard types it: TCVN3's
    // toned capitals, with their small letter's byte.
    LegacyWriter(const auto& table, LegacyTable keyboard) {
        for (const ConversionPair& pair : table) add(pair.unicode, Utf8Piece::of(pair.legacy));
        for_each_typed_letter(
            keyboard, [this](char32_t letter, std::string_view typed) { add(letter, Utf8Piece::of_utf8(typed)); });
    }

    std::string write(std::string_view text) const {
        const auto* src = reinterpret_cast<const unsigned char*>(text.data());
        const std::size_t n = text.size();
        PieceWriter out(n);
        std::size_t pos = 0;
        while (pos < n) {
            const unsigned char lead = src[pos];
            if (!stops_[lead]) {
                out.byte(static_cast<char>(lead));
                ++pos;
                continue;
            }
            // Every letter with a pair is a two- or three-byte sequence.
            char32_t c = 0;
            std::size_t length = 1;
            if (lead < 0xE0 && pos + 1 < n && is_utf8_continuation(src[pos + 1])) {
                c = static_cast<char32_t>(((lead & 0x1F) << 6) | (src[pos + 1] & 0x3F));
                length = 2;
            } else if (lead >= 0xE0 && pos + 2 < n && is_utf8_continuation(src[pos + 1]) &&
                       is_utf8_continuation(src[pos + 2])) {
                c = static_cast<char32_t>(((lead & 0x0F) << 12) | ((src[pos + 1] & 0x3F) << 6) | (src[pos + 2] & 0x3F));
                length = 3;
            }
            const Utf8Piece* legacy = length > 1 ? find(c) : nullptr;
            if (legacy != nullptr && legacy->length != 0) {
                out.piece(*legacy);
            } else {
                out.bytes(text.data() + pos, length);  // the bytes as they were, even malformed ones
            }
            pos += length;
        }
        return std::move(out).finish();
    }

private:
    // Keeps the first legacy text given for a letter.
    void add(char32_t letter, Utf8Piece legacy) {
        Utf8Piece* slot = find(letter);
        if (slot == nullptr || slot->length != 0 || legacy.length == 0) return;
        *slot = legacy;
        const Utf8Piece unicode = Utf8Piece::of(std::u32string_view(&letter, 1));
        stops_[static_cast<unsigned char>(unicode.bytes[0])] = true;
    }

    static constexpr char32_t LATIN_END = 0x200, VIETNAMESE_BEGIN = 0x1E00, VIETNAMESE_END = 0x1F00;

    const Utf8Piece* find(char32_t c) const {
        if (c < LATIN_END) return &latin_[c];
        if (c >= VIETNAMESE_BEGIN && c < VIETNAMESE_END) return &vietnamese_[c - VIETNAMESE_BEGIN];
        return nullptr;
    }
    Utf8Piece* find(char32_t c) { return const_cast<Utf8Piece*>(std::as_const(*this).find(c)); }

    Bytes stops_{};  // UTF-8 lead bytes of the letters with a pair
    std::array<Utf8Piece, LATIN_END> latin_{};
    std::array<Utf8Piece, VIETNAMESE_END - VIETNAMESE_BEGIN> vietnamese_{};
};

const LegacyReader& vni_reader() {
    static const LegacyReader reader(VNI_CONVERSION_TABLE, LegacyTable::VniWindows);
    return reader;
}
const LegacyReader& tcvn3_reader() {
    static const LegacyReader reader(TCVN3_CONVERSION_TABLE, LegacyTable::Tcvn3);
    return reader;
}
const LegacyWriter& vni_writer() {
    static const LegacyWriter writer(VNI_CONVERSION_TABLE, LegacyTable::VniWindows);
    return writer;
}
const LegacyWriter& tcvn3_writer() {
    static const LegacyWriter writer(TCVN3_CONVERSION_TABLE, LegacyTable::Tcvn3);
    return writer;
}

}  // namespace

std::string vni_to_unicode(std::string_view text) { return vni_reader().read(text); }
std::string tcvn3_to_unicode(std::string_view text) { return tcvn3_reader().read(text); }
std::string unicode_to_vni(std::string_view text) { return vni_writer().write(text); }
std::string unicode_to_tcvn3(std::string_view text) { return tcvn3_writer().write(text); }

std::string convert_text(std::string_view text, std::string_view from, std::string_view to) {
    std::string read;
    std::string_view unicode = text;  // any other source name is Unicode already
    if (from == "VNI") {
        unicode = read = vni_to_unicode(text);
    } else if (from == "TCVN3") {
        unicode = read = tcvn3_to_unicode(text);
    } else if (from == "COMPOSITE") {
        unicode = read = canonical_composition(text);
    }
    if (to == "VNI") return unicode_to_vni(unicode);
    if (to == "TCVN3") return unicode_to_tcvn3(unicode);
    if (to == "COMPOSITE") return canonical_decomposition(unicode);
    return unicode.data() == read.data() ? std::move(read) : std::string(unicode);
}

}  // namespace quillon
