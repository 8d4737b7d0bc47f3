#include "keyboard/calculator.h"

#include <array>
#include <charconv>
#include <cmath>

#include "text/chars.h"
#include "text/utf.h"

namespace quillon {
namespace {

// The parser recurses once per "(" and per "^"; the ring holds 96 characters,
// so a deeper expression can only come from elsewhere and is refused.
constexpr std::size_t MAX_CALC_DEPTH = 128;

// Expressions up to this many characters are parsed without touching the heap.
constexpr std::size_t INLINE_EXPRESSION = 256;

// Characters in a fixed buffer of INLINE_EXPRESSION; the heap only beyond it,
// which text from the ring of typed characters never reaches.
struct CalcText {
    std::array<char, INLINE_EXPRESSION> inline_chars{};
    std::size_t size = 0;
    std::string overflow;

    void push_back(char c) {
        if (overflow.empty() && size < inline_chars.size()) {
            inline_chars[size++] = c;
            return;
        }
        if (overflow.empty()) overflow.assign(inline_chars.data(), size);
        overflow.push_back(c);
    }
    std::string_view view() const {
        return overflow.empty() ? std::string_view(inline_chars.data(), size) : std::string_view(overflow);
    }
};

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

bool is_operator_char(char32_t c) {
    switch (c) {
        case U'+':
        case U'-':
        case U'*':
        case U'/':
        case U'x':
        case U'X':
        case U'^': return true;
        default: return false;
    }
}

bool is_neutral_char(char32_t c) { return c == U' ' || c == U'(' || c == U')' || c == U',' || c == U'.'; }

bool is_product_operator(char c) { return c == '*' || c == '/' || c == 'x' || c == 'X'; }

std::optional<char> next_char(const CalcParser& p) {
    if (p.pos >= p.chars.size()) return std::nullopt;
    return p.chars[p.pos];
}

bool next_is(const CalcParser& p, char c) {
    auto n = next_char(p);
    return n && *n == c;
}

// A "." that stands before exactly three digits and then a non-digit or the
// end groups thousands rather than starting a fraction.
bool dot_groups_thousands(const CalcParser& p) {
    std::string_view rest = p.chars.substr(p.pos + 1);
    if (rest.size() < 3) return false;
    for (std::size_t i = 0; i < 3; ++i)
        if (!is_digit(static_cast<unsigned char>(rest[i]))) return false;
    return rest.size() == 3 || !is_digit(static_cast<unsigned char>(rest[3]));
}

// Reads a plain decimal number: optional "-", digits, at most one point.
// from_chars never looks at the locale and rounds correctly.
std::optional<double> decimal_value(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::string_view body = s.front() == '-' ? s.substr(1) : s;
    // from_chars would take "-" in front of "inf" or hex forms; the text
    // only ever holds digits and points here, so one sign check suffices.
    if (body.empty() || body.front() == '-' || body.front() == '+') return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
    if (error != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// The text of a number at the parser's position, with thousands separators
// dropped and a decimal comma turned into a point.
template <typename Out>
void read_number_text(CalcParser& p, Out& s) {
    if (auto n = next_char(p); n && (*n == '+' || *n == '-')) {
        s.push_back(*n);
        ++p.pos;
    }
    bool read_something = false;
    while (auto n = next_char(p)) {
        char c = *n;
        if (is_digit(static_cast<unsigned char>(c))) {
            s.push_back(c);
        } else if (c == ',') {
            s.push_back('.');
        } else if (c == '.') {
            if (!(read_something && dot_groups_thousands(p))) s.push_back('.');
        } else {
            break;
        }
        read_something = true;
        ++p.pos;
    }
}

std::optional<double> parse_number(CalcParser& p) {
    std::size_t start = p.pos;
    CalcText s;
    read_number_text(p, s);
    std::string_view text = s.view();
    bool has_sign = p.pos > start && (p.chars[start] == '+' || p.chars[start] == '-');
    if (text.size() == (has_sign ? 1u : 0u)) return std::nullopt;
    return decimal_value(text);
}

// Applies "*", "/", "x" and "X" that follow, left to right.
std::optional<double> fold_products(CalcParser& p, double v) {
    while (auto n = next_char(p)) {
        if (!is_product_operator(*n)) break;
        ++p.pos;
        auto f = parse_factor(p);
        if (!f) return std::nullopt;
        if (*n == '/') {
            if (*f == 0) return std::nullopt;
            v /= *f;
        } else {
            v *= *f;
        }
    }
    return v;
}

std::optional<double> evaluate_compact(std::string_view chars) {
    CalcParser parser{chars, 0, 0};
    auto value = parse_sum(parser);
    if (!value || parser.pos != chars.size() || !std::isfinite(*value)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> expression_at_end(std::u32string_view recent) {
    std::size_t start = recent.size();
    bool saw_digit = false;
    bool saw_operator = false;
    while (start > 0) {
        char32_t c = recent[start - 1];
        if (is_digit(c)) {
            saw_digit = true;
        } else if (is_operator_char(c)) {
            saw_operator = true;
        } else if (!is_neutral_char(c)) {
            break;
        }
        --start;
    }
    if (!saw_digit || !saw_operator) return std::nullopt;

    std::u32string_view run = recent.substr(start);
    while (!run.empty() && run.front() == U' ') run.remove_prefix(1);
    while (!run.empty() && run.back() == U' ') run.remove_suffix(1);

    // An expression starts with a number, perhaps behind opening brackets:
    // never with a sign, a point or an operator.
    for (char32_t c : run) {
        if (c == U' ' || c == U'(') continue;
        if (!is_digit(c)) return std::nullopt;
        break;
    }
    std::string text;
    text.reserve(run.size());
    for (char32_t c : run) text.push_back(static_cast<char>(c));
    return text;
}

std::optional<double> evaluate_expression(std::string_view expression) {
    CalcText chars;
    std::size_t pos = 0;
    while (pos < expression.size()) {
        char32_t c = next_utf8(expression, pos);
        if (is_whitespace(c)) continue;
        // No term of an expression holds a character beyond ASCII.
        if (c >= 0x80) return std::nullopt;
        chars.push_back(static_cast<char>(c));
    }
    return evaluate_compact(chars.view());
}

std::optional<double> parse_sum(CalcParser& p) {
    auto first = parse_factor(p);
    if (!first) return std::nullopt;
    auto v = fold_products(p, *first);
    if (!v) return std::nullopt;
    double sum = *v;
    while (auto n = next_char(p)) {
        if (*n != '+' && *n != '-') break;
        ++p.pos;
        auto term = parse_factor(p);
        if (!term) return std::nullopt;
        auto t = fold_products(p, *term);
        if (!t) return std::nullopt;
        sum = *n == '+' ? sum + *t : sum + (-*t);
    }
    return sum;
}

std::optional<double> parse_factor(CalcParser& p) {
    if (p.pos >= p.chars.size()) return std::nullopt;
    if (p.depth >= MAX_CALC_DEPTH) return std::nullopt;
    std::optional<double> v;
    if (next_is(p, '(')) {
        ++p.pos;
        ++p.depth;
        v = parse_sum(p);
        --p.depth;
        if (!v) return std::nullopt;
        // An unclosed bracket at the end is forgiven.
        if (next_is(p, ')')) ++p.pos;
    } else {
        v = parse_number(p);
        if (!v) return std::nullopt;
    }
    if (next_is(p, '^')) {
        ++p.pos;
        ++p.depth;
        auto e = parse_factor(p);  // right-associative; the exponent may carry a sign
        --p.depth;
        if (!e) return std::nullopt;
        double power = std::pow(*v, *e);
        if (!std::isfinite(power)) return std::nullopt;
        v = power;
    }
    return v;
}

std::string format_calc_result(double value) {
    // Large enough for every finite double in fixed notation with six decimals.
    std::array<char, 400> buffer;
    char* first = buffer.data();
    char* last = buffer.data() + buffer.size();
    if (std::fabs(value) < 9e15 && std::trunc(value) == value) {
        auto whole = static_cast<std::int64_t>(value);
        auto [end, error] = std::to_chars(first, last, whole);
        (void)error;
        return std::string(first, end);
    }
    auto [end, error] = std::to_chars(first, last, value, std::chars_format::fixed, 6);
    (void)error;
    std::string_view text(first, static_cast<std::size_t>(end - first));
    while (!text.empty() && text.back() == '0') text.remove_suffix(1);
    while (!text.empty() && text.back() == '.') text.remove_suffix(1);
    return std::string(text);
}

}  // namespace quillon
