#include "encoding/convert_text.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "encoding/conversion_tables.h"
#include "encoding/normalization.h"
#include "text/utf.h"

namespace quillon {
namespace {

using Bytes = std::array<bool, 256>;

constexpr char32_t NOT_LATIN1 = 0xFFFFFFFF;

// UTF-8 lead byte of a character below U+0800 or of the U+1E00 block.
std::uint8_t lead_byte_of(char32_t c) {
    if (c < 0x80) return static_cast<std::uint8_t>(c);
    if (c < 0x800) return static_cast<std::uint8_t>(0xC0 | (c >> 6));
    return static_cast<std::uint8_t>(0xE0 | (c >> 12));
}

// The character below U+0100 at `pos`, advancing past it; NOT_LATIN1 (and no
// advance) for anything else.
char32_t latin1_at(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<std::uint8_t>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    if ((lead == 0xC2 || lead == 0xC3) && pos + 1 < text.size()) {
        const auto tail = static_cast<std::uint8_t>(text[pos + 1]);
        if ((tail & 0xC0) == 0x80) {
            pos += 2;
            return static_cast<char32_t>(((lead & 0x1F) << 6) | (tail & 0x3F));
        }
    }
    return NOT_LATIN1;
}

// Legacy text to Unicode: the pairs keyed by their first character, and by their
// second one for the two-character pairs that begin with it.
struct LegacyReader {
    Bytes stops{};                         // UTF-8 bytes that can begin a pair
    std::array<char32_t, 256> single{};    // first character -> Unicode; 0: no one-character pair
    std::array<std::int8_t, 256> slot{};   // first character -> row of `second`; -1: none
    std::vector<std::array<char32_t, 256>> second;

    explicit LegacyReader(const auto& table) {
        slot.fill(-1);
        for (const ConversionPair& pair : table) {
            const char32_t first = pair.legacy[0];
            // Both tables keep to Latin-1 characters (tested); nothing else could be indexed here.
            if (first >= 0x100 || (pair.legacy.size() == 2 && pair.legacy[1] >= 0x100)) continue;
            stops[lead_byte_of(first)] = true;
            if (pair.legacy.size() == 1) {
                single[first] = pair.unicode;
                continue;
            }
            if (slot[first] < 0) {
                slot[first] = static_cast<std::int8_t>(second.size());
                second.emplace_back();
            }
            second[static_cast<std::size_t>(slot[first])][pair.legacy[1]] = pair.unicode;
        }
    }

    std::string read(std::string_view text) const {
        std::string out;
        out.reserve(text.size() + text.size() / 2);
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t run_end = pos;
            while (run_end < text.size() && !stops[static_cast<std::uint8_t>(text[run_end])]) ++run_end;
            out.append(text, pos, run_end - pos);
            pos = run_end;
            if (pos == text.size()) break;

            std::size_t after_first = pos;
            const char32_t first = latin1_at(text, after_first);
            if (first == NOT_LATIN1) {  // a stray lead byte
                out.push_back(text[pos++]);
                continue;
            }
            // The longest pair wins: try the two-character ones first.
            if (slot[first] >= 0 && after_first < text.size()) {
                std::size_t after_second = after_first;
                const char32_t next = latin1_at(text, after_second);
                if (next != NOT_LATIN1) {
                    if (const char32_t unicode = second[static_cast<std::size_t>(slot[first])][next]) {
                        append_utf8(out, unicode);
                        pos = after_second;
                        continue;
                    }
                }
            }
            if (const char32_t unicode = single[first]) {
                append_utf8(out, unicode);
            } else {
                out.append(text, pos, after_first - pos);
            }
            pos = after_first;
        }
        return out;
    }
};

// Unicode to legacy text: the legacy text of each letter, already in UTF-8.
struct LegacyWriter {
    struct Legacy {
        std::array<char, 4> utf8{};
        std::uint8_t length = 0;
    };
    static constexpr char32_t LATIN_END = 0x200, VIETNAMESE_BEGIN = 0x1E00, VIETNAMESE_END = 0x1F00;

    Bytes stops{};  // UTF-8 lead bytes of the letters with a pair
    std::array<Legacy, LATIN_END> latin{};
    std::array<Legacy, VIETNAMESE_END - VIETNAMESE_BEGIN> vietnamese{};

    explicit LegacyWriter(const auto& table) {
        for (const ConversionPair& pair : table) {
            Legacy* slot = find(pair.unicode);
            if (slot == nullptr || slot->length != 0) continue;
            std::string utf8;
            for (char32_t c : pair.legacy) append_utf8(utf8, c);
            for (char byte : utf8) slot->utf8[slot->length++] = byte;
            stops[lead_byte_of(pair.unicode)] = true;
        }
    }

    const Legacy* find(char32_t c) const {
        if (c < LATIN_END) return &latin[c];
        if (c >= VIETNAMESE_BEGIN && c < VIETNAMESE_END) return &vietnamese[c - VIETNAMESE_BEGIN];
        return nullptr;
    }
    Legacy* find(char32_t c) { return const_cast<Legacy*>(std::as_const(*this).find(c)); }

    std::string write(std::string_view text) const {
        std::string out;
        out.reserve(text.size() + text.size() / 2);
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t run_end = pos;
            while (run_end < text.size() && !stops[static_cast<std::uint8_t>(text[run_end])]) ++run_end;
            out.append(text, pos, run_end - pos);
            pos = run_end;
            if (pos == text.size()) break;

            std::size_t after = pos;
            const Legacy* legacy = find(next_utf8(text, after));
            if (legacy != nullptr && legacy->length != 0) {
                out.append(legacy->utf8.data(), legacy->length);
            } else {
                out.append(text, pos, after - pos);  // the bytes as they were, even malformed ones
            }
            pos = after;
        }
        return out;
    }
};

const LegacyReader& vni_reader() {
    static const LegacyReader reader(VNI_CONVERSION_TABLE);
    return reader;
}
const LegacyReader& tcvn3_reader() {
    static const LegacyReader reader(TCVN3_CONVERSION_TABLE);
    return reader;
}
const LegacyWriter& vni_writer() {
    static const LegacyWriter writer(VNI_CONVERSION_TABLE);
    return writer;
}
const LegacyWriter& tcvn3_writer() {
    static const LegacyWriter writer(TCVN3_CONVERSION_TABLE);
    return writer;
}

}  // namespace

std::string vni_to_unicode(std::string_view text) { return vni_reader().read(text); }
std::string tcvn3_to_unicode(std::string_view text) { return tcvn3_reader().read(text); }
std::string unicode_to_vni(std::string_view text) { return vni_writer().write(text); }
std::string unicode_to_tcvn3(std::string_view text) { return tcvn3_writer().write(text); }

std::string convert_text(std::string_view text, std::string_view from, std::string_view to) {
    std::string unicode;
    if (from == "VNI") {
        unicode = vni_to_unicode(text);
    } else if (from == "TCVN3") {
        unicode = tcvn3_to_unicode(text);
    } else if (from == "COMPOSITE") {
        unicode = canonical_composition(text);
    } else {
        unicode = text;
    }
    if (to == "VNI") return unicode_to_vni(unicode);
    if (to == "TCVN3") return unicode_to_tcvn3(unicode);
    if (to == "COMPOSITE") return canonical_decomposition(unicode);
    return unicode;
}

}  // namespace quillon
