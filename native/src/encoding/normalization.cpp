#include "encoding/normalization.h"

#include <array>
#include <span>
#include <vector>

#include <utf8proc.h>

#include "text/utf.h"

namespace quillon {
namespace {

constexpr auto DECOMPOSE = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE);
constexpr auto COMPOSE = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE);

bool is_ascii(std::string_view text) {
    for (char byte : text) {
        if (static_cast<unsigned char>(byte) >= 0x80) return false;
    }
    return true;
}

// utf8proc refuses malformed UTF-8; give it the text with each bad sequence replaced.
std::string well_formed(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) append_utf8(out, next_utf8(text, pos));
    return out;
}

// Canonically decomposed and reordered scalar values of `text`, in `buffer`
// when they fit, else in `spill`. Returns their count.
std::span<const utf8proc_int32_t> decompose(std::string_view text, std::span<utf8proc_int32_t> buffer,
                                            std::vector<utf8proc_int32_t>& spill, bool compose) {
    std::string repaired;
    auto run = [&](std::span<utf8proc_int32_t> into) {
        return utf8proc_decompose(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                  static_cast<utf8proc_ssize_t>(text.size()), into.data(),
                                  static_cast<utf8proc_ssize_t>(into.size()), DECOMPOSE);
    };
    utf8proc_ssize_t count = run(buffer);
    if (count == UTF8PROC_ERROR_INVALIDUTF8) {
        repaired = well_formed(text);
        text = repaired;
        count = run(buffer);
    }
    if (count < 0) return {};  // cannot happen for well-formed text
    std::span<utf8proc_int32_t> values = buffer;
    if (static_cast<std::size_t>(count) > buffer.size()) {
        spill.resize(static_cast<std::size_t>(count));
        values = spill;
        count = run(values);
        if (count < 0) return {};
    }
    values = values.first(static_cast<std::size_t>(count));
    if (compose) {
        const utf8proc_ssize_t composed = utf8proc_normalize_utf32(values.data(), count, COMPOSE);
        if (composed < 0) return {};
        values = values.first(static_cast<std::size_t>(composed));
    }
    return values;
}

void append_normalized(std::string& out, std::string_view text, bool compose) {
    // Both forms of ASCII text are the text itself.
    if (is_ascii(text)) {
        out.append(text);
        return;
    }
    out.reserve(out.size() + 2 * text.size());
    std::array<utf8proc_int32_t, 128> buffer;
    std::vector<utf8proc_int32_t> spill;
    for (utf8proc_int32_t value : decompose(text, buffer, spill, compose)) {
        append_utf8(out, static_cast<char32_t>(value));
    }
}

}  // namespace

void append_canonical_decomposition(std::string& out, std::string_view text) {
    append_normalized(out, text, false);
}

void append_canonical_composition(std::string& out, std::string_view text) {
    append_normalized(out, text, true);
}

std::string canonical_decomposition(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    append_canonical_decomposition(out, text);
    return out;
}

std::string canonical_composition(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_canonical_composition(out, text);
    return out;
}

}  // namespace quillon
