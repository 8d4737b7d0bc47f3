#include "encoding/normalization.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include <utf8proc.h>

#include "text/chars.h"
#include "text/utf.h"

namespace quillon {
namespace {

constexpr auto DECOMPOSE = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE);
constexpr auto COMPOSE = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE);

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

// The marks that Vietnamese puts on a vowel (grave, acute, circumflex, tilde,
// breve, hook above, horn, dot below), each the byte after 0xCC in UTF-8, and
// the vowels that carry them.
constexpr std::array<unsigned char, 8> VOWEL_MARK_BYTES = {0x80, 0x81, 0x82, 0x83, 0x86, 0x89, 0x9B, 0xA3};
constexpr std::string_view MARKED_VOWELS = "AEIOUYaeiouy";

constexpr int vowel_index(char32_t c) {
    for (std::size_t i = 0; i < MARKED_VOWELS.size(); ++i) {
        if (static_cast<char32_t>(MARKED_VOWELS[i]) == c) return static_cast<int>(i);
    }
    return -1;
}

// 1 to 8 for a Vietnamese vowel mark at the front of `utf8`, 0 for anything else.
int vowel_mark_at(std::string_view utf8) {
    if (utf8.size() < 2 || static_cast<unsigned char>(utf8[0]) != 0xCC) return 0;
    const auto* found =
        std::find(VOWEL_MARK_BYTES.begin(), VOWEL_MARK_BYTES.end(), static_cast<unsigned char>(utf8[1]));
    return found == VOWEL_MARK_BYTES.end() ? 0 : static_cast<int>(found - VOWEL_MARK_BYTES.begin()) + 1;
}

// The forms of single Latin and Vietnamese letters, and of a plain vowel under
// one or two Vietnamese marks (how decomposed Vietnamese text spells its
// letters), as utf8proc gives them, looked up once instead of asked for every
// time.
class LetterForms {
public:
    explicit LetterForms(bool compose) {
        Scratch scratch;
        for (char32_t c = 0; c < LATIN_END; ++c) remember(latin_[c], utf8_of({c}), compose, scratch);
        for (char32_t c = VIETNAMESE_BEGIN; c < VIETNAMESE_END; ++c) {
            remember(vietnamese_[c - VIETNAMESE_BEGIN], utf8_of({c}), compose, scratch);
        }
        for (std::size_t vowel = 0; vowel < MARKED_VOWELS.size(); ++vowel) {
            for (std::size_t first = 1; first <= VOWEL_MARK_BYTES.size(); ++first) {
                for (std::size_t second = 0; second <= VOWEL_MARK_BYTES.size(); ++second) {
                    std::string letter(1, MARKED_VOWELS[vowel]);
                    for (std::size_t mark : {first, second}) {
                        if (mark != 0) letter += {'\xCC', static_cast<char>(VOWEL_MARK_BYTES[mark - 1])};
                    }
                    remember(marked_[vowel][first - 1][second], letter, compose, scratch);
                }
            }
        }
    }

    // The form of `c` standing alone; empty when not kept.
    std::string_view find(char32_t c) const {
        const Form* form = nullptr;
        if (c < LATIN_END)
            form = &latin_[c];
        else if (c >= VIETNAMESE_BEGIN && c < VIETNAMESE_END)
            form = &vietnamese_[c - VIETNAMESE_BEGIN];
        return form == nullptr ? std::string_view() : form->view();
    }

    // The form of `base` followed by `marks` (UTF-8); empty unless `base` is a
    // plain vowel and `marks` one or two Vietnamese vowel marks.
    std::string_view find_marked(char32_t base, std::string_view marks) const {
        const int vowel = vowel_index(base);
        if (vowel < 0 || (marks.size() != 2 && marks.size() != 4)) return {};
        const int first = vowel_mark_at(marks);
        const int second = marks.size() == 4 ? vowel_mark_at(marks.substr(2)) : 0;
        if (first == 0 || (marks.size() == 4 && second == 0)) return {};
        return marked_[static_cast<std::size_t>(vowel)][static_cast<std::size_t>(first - 1)]
                      [static_cast<std::size_t>(second)]
                          .view();
    }

private:
    static constexpr char32_t LATIN_END = 0x250, VIETNAMESE_BEGIN = 0x1E00, VIETNAMESE_END = 0x1F00;
    static constexpr std::size_t MARKS = VOWEL_MARK_BYTES.size();

    struct Form {
        std::array<char, 12> utf8{};
        std::uint8_t length = 0;

        std::string_view view() const { return {utf8.data(), length}; }
    };

    static std::string utf8_of(std::initializer_list<char32_t> characters) {
        std::string utf8;
        for (char32_t c : characters) append_utf8(utf8, c);
        return utf8;
    }

    static void remember(Form& form, std::string_view text, bool compose, Scratch& scratch) {
        std::string normal;
        append_by_library(normal, text, compose, scratch);
        if (normal.empty() || normal.size() > form.utf8.size()) return;
        std::copy(normal.begin(), normal.end(), form.utf8.begin());
        form.length = static_cast<std::uint8_t>(normal.size());
    }

    std::array<Form, LATIN_END> latin_{};
    std::array<Form, VIETNAMESE_END - VIETNAMESE_BEGIN> vietnamese_{};
    // By vowel, first mark (1 to 8, stored from 0) and second mark (0: none).
    std::array<std::array<std::array<Form, MARKS + 1>, MARKS>, MARKED_VOWELS.size()> marked_{};
};

const LetterForms& letter_forms(bool compose) {
    static const LetterForms composed(true);
    static const LetterForms decomposed(false);
    return compose ? composed : decomposed;
}

bool is_ascii_byte(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

// Where the stretch whose first character ends at `pos` ends: at the next
// character that begins one.
std::size_t stretch_end(std::string_view text, std::size_t pos) {
    while (pos < text.size() && !is_ascii_byte(text[pos])) {
        std::size_t next = pos;
        if (begins_stretch(next_utf8(text, next))) break;
        pos = next;
    }
    return pos;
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
        // An ASCII character followed by another one stands alone and is its
        // own form: such runs are copied whole.
        std::size_t run_end = pos;
        while (run_end < text.size() && is_ascii_byte(text[run_end])) ++run_end;
        if (run_end == text.size()) {
            out.append(text.substr(pos));
            return;
        }
        if (run_end > pos + 1) {
            out.append(text.substr(pos, run_end - 1 - pos));
            pos = run_end - 1;
        }
        const std::size_t start = pos;
        const char32_t first = next_utf8(text, pos);
        const std::size_t end = stretch_end(text, pos);
        if (end == pos) {
            const std::string_view known = forms.find(first);
            if (first < 0x80) {
                out.push_back(static_cast<char>(first));
            } else if (!known.empty() && first != REPLACEMENT_CHARACTER) {
                out.append(known);
            } else {
                append_by_library(out, text.substr(start, end - start), compose, scratch);
            }
        } else if (const std::string_view known = forms.find_marked(first, text.substr(pos, end - pos));
                   !known.empty()) {
            out.append(known);
        } else {
            append_by_library(out, text.substr(start, end - start), compose, scratch);
        }
        pos = end;
    }
}

}  // namespace

void append_canonical_decomposition(std::string& out, std::string_view text) { append_normalized(out, text, false); }

void append_canonical_composition(std::string& out, std::string_view text) { append_normalized(out, text, true); }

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
