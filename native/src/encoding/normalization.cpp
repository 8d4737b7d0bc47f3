#include "encoding/normalization.h"

#include <algorithm>
#include <array>
#include <cstdint>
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

// Scratch memory for utf8proc, on the stack for anything word-sized.
struct Scratch {
    std::array<utf8proc_int32_t, 128> buffer;
    std::vector<utf8proc_int32_t> spill;
};

void append_by_library(std::string& out, std::string_view text, bool compose, Scratch& scratch) {
    for (utf8proc_int32_t value : decompose(text, scratch.buffer, scratch.spill, compose)) {
        append_utf8(out, static_cast<char32_t>(value));
    }
}

// Nothing below U+0300, and no precomposed letter of U+1E00 to U+1EFF, is a
// combining mark or joins the character before it in a composition, so each of
// them begins a stretch that normalises on its own: a text's form is the forms
// of its stretches, one after the other.
bool begins_stretch(char32_t c) { return c < 0x300 || (c >= 0x1E00 && c < 0x1F00); }

// The forms of single Latin and Vietnamese letters, as utf8proc gives them,
// looked up once instead of asked for every time.
class LetterForms {
public:
    explicit LetterForms(bool compose) {
        Scratch scratch;
        for (char32_t c = 0; c < LATIN_END; ++c) remember(latin_[c], c, compose, scratch);
        for (char32_t c = VIETNAMESE_BEGIN; c < VIETNAMESE_END; ++c) {
            remember(vietnamese_[c - VIETNAMESE_BEGIN], c, compose, scratch);
        }
    }

    // The form of `c` standing alone; empty when not kept.
    std::string_view find(char32_t c) const {
        const Form* form = nullptr;
        if (c < LATIN_END) form = &latin_[c];
        else if (c >= VIETNAMESE_BEGIN && c < VIETNAMESE_END) form = &vietnamese_[c - VIETNAMESE_BEGIN];
        return form == nullptr ? std::string_view() : std::string_view(form->utf8.data(), form->length);
    }

private:
    static constexpr char32_t LATIN_END = 0x250, VIETNAMESE_BEGIN = 0x1E00, VIETNAMESE_END = 0x1F00;

    struct Form {
        std::array<char, 12> utf8{};
        std::uint8_t length = 0;
    };

    static void remember(Form& form, char32_t c, bool compose, Scratch& scratch) {
        std::string letter, normal;
        append_utf8(letter, c);
        append_by_library(normal, letter, compose, scratch);
        if (normal.empty() || normal.size() > form.utf8.size()) return;
        std::copy(normal.begin(), normal.end(), form.utf8.begin());
        form.length = static_cast<std::uint8_t>(normal.size());
    }

    std::array<Form, LATIN_END> latin_{};
    std::array<Form, VIETNAMESE_END - VIETNAMESE_BEGIN> vietnamese_{};
};

const LetterForms& letter_forms(bool compose) {
    static const LetterForms composed(true);
    static const LetterForms decomposed(false);
    return compose ? composed : decomposed;
}

void append_normalized(std::string& out, std::string_view text, bool compose) {
    // Both forms of ASCII text are the text itself.
    if (is_ascii(text)) {
        out.append(text);
        return;
    }
    out.reserve(out.size() + 2 * text.size());
    const LetterForms& forms = letter_forms(compose);
    Scratch scratch;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t first = next_utf8(text, pos);
        // The stretch runs on to the next character that begins one.
        std::size_t end = pos;
        for (std::size_t next = end; next < text.size(); end = next) {
            if (begins_stretch(next_utf8(text, next))) break;
        }
        const std::string_view stretch = text.substr(start, end - start);
        const std::string_view known = end == pos ? forms.find(first) : std::string_view();
        if (first < 0x80 && end == pos) {
            out.push_back(static_cast<char>(first));
        } else if (!known.empty() && first != REPLACEMENT_CHARACTER) {
            out.append(known);
        } else {
            append_by_library(out, stretch, compose, scratch);
        }
        pos = end;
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
