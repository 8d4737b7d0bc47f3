/*
 * Reads JSON text strictly in one forward pass. The byte offset `index_` is the only reading
 * place, and `remaining_depth_` is a nesting budget shared by every container call. Type readers
 * drive the reading: begin_struct or begin_list opens a container, next_key or next_element loops
 * until the closer, begin_member_value takes the colon, and the matching end call takes the
 * closer. Each step skips whitespace with peek_past_whitespace and looks at one byte before taking
 * it. string_body decodes strings, number_text checks numbers and number gives their value. Every
 * error throws JsonReadFailure with a line and column computed from the offset.
 */
#include "settings/json_text_source.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "settings/json_errors.h"
#include "text/chars.h"
#include "text/utf.h"

namespace quillon::json_detail {

namespace {

// Only the four whitespace bytes JSON allows count here; any other byte, form feed included, stops
// peek_past_whitespace.
bool is_json_whitespace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Gives the value of one hexadecimal digit in either case, or -1 for any other byte, which
// hex_escape reports as an invalid escape.
int hex_value(unsigned char c) {
    if (is_ascii_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// A parsed number kept in the narrowest of three kinds; only the field matching `kind` is set, and
// found() formats that one for an invalid-type message.
struct JsonTextSource::Number {
    enum class Kind { Unsigned, Signed, Float } kind = Kind::Unsigned;
    std::uint64_t unsigned_value = 0;
    std::int64_t signed_value = 0;
    double float_value = 0;

    std::string found() const {
        switch (kind) {
            case Kind::Unsigned: return found_unsigned(unsigned_value);
            case Kind::Signed: return found_integer(signed_value);
            case Kind::Float: break;
        }
        return found_float(float_value);
    }
};

// Answers the next byte without taking it, or nullopt at the end of the text; index_ stays on that
// byte, so callers eat() it only after checking it.
std::optional<unsigned char> JsonTextSource::peek_past_whitespace() {
    while (index_ < text_.size()) {
        auto c = static_cast<unsigned char>(text_[index_]);
        if (!is_json_whitespace(c)) return c;
        ++index_;
    }
    return std::nullopt;
}

// After eat() the offset stands just past the byte taken, so the reported column names that byte.
void JsonTextSource::error(std::string_view text) const { error_at(index_, text); }

// Errors about a character not yet taken point at that character.
void JsonTextSource::peek_error(std::string_view text) const {
    // The +1 makes the column 1-based for the byte at index_; at the end of the text the offset is
    // the text's size, which gives the last byte's column.
    error_at(index_ < text_.size() ? index_ + 1 : text_.size(), text);
}

void JsonTextSource::error_at(std::size_t offset, std::string_view text) const {
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text_[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    throw JsonReadFailure{std::string(text) + " at line " + std::to_string(line) + " column " +
                          std::to_string(offset - line_start)};
}

// Data errors from the type readers go through error(), so their column names the last byte taken.
void JsonTextSource::fail(std::string text) const { error(text); }

// Each open container takes one unit of the 128 budget before its bracket is taken. The 128th
// level fails, so at most 127 can be open at once, and leave_nested gives the unit back when the
// closer is taken.
void JsonTextSource::enter_nested() {
    if (--remaining_depth_ == 0) peek_error("recursion limit exceeded");
}

// Used between a key and its value, in objects and in the braced enum form; a missing colon is
// reported at the byte that stands there.
void JsonTextSource::expect_colon() {
    auto c = peek_past_whitespace();
    if (!c) peek_error("EOF while parsing an object");
    if (*c != ':') peek_error("expected `:`");
    eat();
}

// Matches the remaining letters of null, true or false byte by byte after the first letter was
// taken, without skipping whitespace; e.g. "tru" at the end fails with EOF, and "trux" fails with
// expected ident at the x.
void JsonTextSource::expect_ident(std::string_view rest) {
    for (char wanted : rest) {
        if (index_ >= text_.size()) error("EOF while parsing a value");
        char c = text_[index_++];
        if (c != wanted) error("expected ident");
    }
}

// Describes the value that stands here as the wrong kind for `expected`. Scalars
// are read first, so that a malformed one reports its own syntax error.
void JsonTextSource::invalid_type_here(std::string_view expected) {
    auto c = peek_past_whitespace();
    if (!c) peek_error("EOF while parsing a value");
    std::string found;
    switch (*c) {
        case 'n':
            eat();
            expect_ident("ull");
            found = FOUND_NULL;
            break;
        case 't':
            eat();
            expect_ident("rue");
            found = found_boolean(true);
            break;
        case 'f':
            eat();
            expect_ident("alse");
            found = found_boolean(false);
            break;
        // The minus is part of the number's text, so start is kept before taking it, and number()
        // can slice the whole lexeme.
        case '-': {
            std::size_t start = index_;
            eat();
            found = number(true, start).found();
            break;
        }
        case '"':
            eat();
            found = found_string(string_body());
            break;
        // Brackets are not read; the error points at them.
        case '[': error_at(index_ + 1, invalid_type(FOUND_SEQUENCE, expected));
        case '{': error_at(index_ + 1, invalid_type(FOUND_MAP, expected));
        default:
            // A digit starts a non-negative number; any other byte is not a JSON value at all.
            if (!is_ascii_digit(*c)) peek_error("expected value");
            found = number(false, index_).found();
            break;
    }
    // The column names the last byte of the scalar just read, e.g. the 5 of "-1.5" when a string
    // was expected.
    error(invalid_type(found, expected));
}

// Any value other than true or false goes to invalid_type_here, which always throws, so control
// never returns past it.
bool JsonTextSource::read_bool(std::string_view expected) {
    auto c = peek_past_whitespace();
    if (!c) peek_error("EOF while parsing a value");
    if (*c == 't') {
        eat();
        expect_ident("rue");
        return true;
    }
    if (*c == 'f') {
        eat();
        expect_ident("alse");
        return false;
    }
    invalid_type_here(expected);
}

// Only the string form is taken; another value is read through and then reported as the wrong
// type.
std::string JsonTextSource::read_string(std::string_view expected) {
    auto c = peek_past_whitespace();
    if (!c) peek_error("EOF while parsing a value");
    if (*c != '"') invalid_type_here(expected);
    eat();
    return string_body();
}

// Both an object and an array are accepted as a record; is_object records which bracket opened it.
JsonTextSource::Frame JsonTextSource::begin_struct(std::string_view expected) {
    auto c = peek_past_whitespace();
    if (!c) peek_error("EOF while parsing a value");
    if (*c != '{' && *c != '[') invalid_type_here(expected);
    // Depth is counted before the bracket is taken, so a depth error points at that bracket.
    enter_nested();
    eat();
    return Frame{*c == '{', true};
}

// Steps over the comma before a member or element other than the first, and
// stops at the closer; false at the closer, which is left for the end call.
bool JsonTextSource::next_item(Frame& frame, char closer) {
    auto c = peek_past_whitespace();
    if (!c) peek_error(closer == '}' ? "EOF while parsing an object" : "EOF while parsing a list");
    if (*c == closer) return false;
    // A comma is taken only between items. E.g. "[1,]" takes the comma after 1, finds the closer
    // and fails with trailing comma; "[1 2]" reaches the expected `,` error at the 2.
    if (*c == ',' && !frame.first) {
        eat();
        c = peek_past_whitespace();
    } else if (frame.first) {
        frame.first = false;
    } else {
        peek_error(closer == '}' ? "expected `,` or `}`" : "expected `,` or `]`");
    }
    if (!c) peek_error("EOF while parsing a value");
    if (*c == closer) peek_error("trailing comma");
    return true;
}

// Only the key is taken here; the colon is checked when begin_member_value is called for the
// value.
bool JsonTextSource::next_key(Frame& frame, std::string& key) {
    if (!next_item(frame, '}')) return false;
    if (peek_past_whitespace() != '"') peek_error("key must be a string");
    eat();
    key = string_body();
    return true;
}

void JsonTextSource::begin_member_value(Frame&) { expect_colon(); }

// If the loop ran to the closer, this only takes '}' and returns the depth unit; a comma here is
// reported as a trailing comma, and any other byte as trailing characters.
void JsonTextSource::end_object(Frame&) {
    auto c = peek_past_whitespace();
    if (!c) peek_error("EOF while parsing an object");
    if (*c == ',') peek_error("trailing comma");
    if (*c != '}') peek_error("trailing characters");
    eat();
    leave_nested();
}

// Only '[' is accepted; the Frame marks an array whose first element is still to come.
JsonTextSource::Frame JsonTextSource::begin_list(std::string_view expected) {
    auto c = peek_past_whitespace();
    if (!c) peek_error("EOF while parsing a value");
    if (*c != '[') invalid_type_here(expected);
    enter_nested();
    eat();
    return Frame{false, true};
}

bool JsonTextSource::next_element(Frame& frame) { return next_item(frame, ']'); }

// A comma after the last element taken means more follows. "[1,]" is a trailing comma, while
// "[1,2,3]" read as a two-field record fails as trailing characters at the 3.
void JsonTextSource::close_array() {
    auto c = peek_past_whitespace();
    if (!c) peek_error("EOF while parsing a list");
    if (*c == ',') {
        eat();
        auto after = peek_past_whitespace();
        if (after && *after == ']') peek_error("trailing comma");
        peek_error("trailing characters");
    }
    if (*c != ']') peek_error("trailing characters");
    eat();
    leave_nested();
}

void JsonTextSource::end_struct_array(Frame&) { close_array(); }

void JsonTextSource::end_list(Frame&) { close_array(); }

// Takes a bare string as the variant name, or '{' plus the key string. The colon and the member's
// value are left for end_enum, and a braced enum holds a depth unit until end_enum returns it.
JsonTextSource::EnumFrame JsonTextSource::begin_enum() {
    auto c = peek_past_whitespace();
    if (!c) peek_error("EOF while parsing a value");
    if (*c == '"') {
        eat();
        return EnumFrame{false, string_body()};
    }
    if (*c != '{') peek_error("expected value");
    enter_nested();
    eat();
    auto key = peek_past_whitespace();
    if (!key) peek_error("EOF while parsing a value");
    if (*key != '"') invalid_type_here("variant identifier");
    eat();
    return EnumFrame{true, string_body()};
}

// Only the braced form has more to read: it must be `: null }`, so only unit variants are accepted
// here.
void JsonTextSource::end_enum(EnumFrame& frame) {
    if (!frame.braced) return;
    expect_colon();
    auto c = peek_past_whitespace();
    if (!c) peek_error("EOF while parsing a value");
    if (*c != 'n') invalid_type_here("unit");
    eat();
    expect_ident("ull");
    leave_nested();
    c = peek_past_whitespace();
    if (!c) error("EOF while parsing an object");
    // The object form names exactly one variant; a second member is not a value
    // this reader can take.
    if (*c != '}') error("expected value");
    eat();
}

// Reads over any value with the same syntax checks and depth counting as a typed read, so a
// skipped value that is malformed still fails at its error.
void JsonTextSource::skip_value() {
    auto c = peek_past_whitespace();
    if (!c) peek_error("EOF while parsing a value");
    switch (*c) {
        case 'n':
            eat();
            expect_ident("ull");
            return;
        case 't':
            eat();
            expect_ident("rue");
            return;
        case 'f':
            eat();
            expect_ident("alse");
            return;
        case '"':
            eat();
            string_body();
            return;
        // A number that is only skipped needs no value, so one beyond the
        // range of a double is no fault here.
        case '-':
            eat();
            number_text();
            return;
        case '[': {
            // The expected name is never used here, since the '[' just peeked always passes
            // begin_list.
            Frame frame = begin_list("a sequence");
            while (next_element(frame)) skip_value();
            end_list(frame);
            return;
        }
        case '{': {
            // Objects are opened inline because begin_struct would also accept '['; the keys read
            // are dropped.
            enter_nested();
            eat();
            Frame frame{true, true};
            std::string key;
            while (next_key(frame, key)) {
                begin_member_value(frame);
                skip_value();
            }
            end_object(frame);
            return;
        }
        default:
            if (!is_ascii_digit(*c)) peek_error("expected value");
            number_text();
            return;
    }
}

// Only whitespace may follow the value; e.g. "true x" fails at the x.
void JsonTextSource::finish() {
    if (peek_past_whitespace()) peek_error("trailing characters");
}

// Reads the rest of a string whose opening quotation mark was taken.
std::string JsonTextSource::string_body() {
    std::string out;
    for (;;) {
        if (index_ >= text_.size()) error("EOF while parsing a string");
        auto c = static_cast<unsigned char>(text_[index_]);
        if (c == '"') {
            eat();
            return out;
        }
        if (c == '\\') {
            eat();
            escape_into(out);
        } else if (c < 0x20) {
            eat();
            error("control character (\\u0000-\\u001F) found while parsing a string");
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            eat();
        } else {
            utf8_sequence_into(out);
        }
    }
}

// Called with the backslash already taken. One-letter escapes map to their byte, and the u escape
// reads four hex digits as a UTF-16 code unit.
void JsonTextSource::escape_into(std::string& out) {
    if (index_ >= text_.size()) error("EOF while parsing a string");
    char c = text_[index_++];
    switch (c) {
        case '"': out += '"'; return;
        case '\\': out += '\\'; return;
        case '/': out += '/'; return;
        case 'b': out += '\b'; return;
        case 'f': out += '\f'; return;
        case 'n': out += '\n'; return;
        case 'r': out += '\r'; return;
        case 't': out += '\t'; return;
        case 'u': break;
        default: error("invalid escape");
    }
    char32_t unit = hex_escape();
    // A trailing half with no leading half before it is refused.
    if (unit >= 0xDC00 && unit <= 0xDFFF) error("lone leading surrogate in hex escape");
    if (unit < 0xD800 || unit > 0xDBFF) {
        append_utf8(out, unit);
        return;
    }
    // A leading surrogate must be followed at once by the escape of its trailing half.
    for (char wanted : {'\\', 'u'}) {
        if (index_ >= text_.size()) error("EOF while parsing a string");
        if (text_[index_++] != wanted) error("unexpected end of hex escape");
    }
    char32_t trailing = hex_escape();
    if (trailing < 0xDC00 || trailing > 0xDFFF) error("lone leading surrogate in hex escape");
    // E.g. the pair D83D, DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is appended
    // as four UTF-8 bytes.
    append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (trailing - 0xDC00));
}

// All four digits must be present before any is read; when fewer remain, the reading place moves
// to the end so the error names the end of the text.
char32_t JsonTextSource::hex_escape() {
    if (text_.size() - index_ < 4) {
        index_ = text_.size();
        error("EOF while parsing a string");
    }
    char32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        int digit = hex_value(static_cast<unsigned char>(text_[index_++]));
        if (digit < 0) error("invalid escape");
        value = value * 16 + static_cast<char32_t>(digit);
    }
    return value;
}

// Takes one multi-byte UTF-8 sequence as it is, refusing overlong forms,
// surrogates and values beyond U+10FFFF.
void JsonTextSource::utf8_sequence_into(std::string& out) {
    auto lead = static_cast<unsigned char>(text_[index_]);
    std::size_t length = 0;
    char32_t value = 0;
    // The lead byte fixes the length and its payload bits: C2..DF gives two bytes, E0..EF three
    // and F0..F4 four. C0, C1, F5 and above, and stray continuation bytes are refused at once.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        eat();
        error("invalid unicode code point");
    }
    // The whole sequence must fit in the text before its bytes are read.
    if (text_.size() - index_ < length) {
        index_ = text_.size();
        error("EOF while parsing a string");
    }
    for (std::size_t i = 1; i < length; ++i) {
        auto c = static_cast<unsigned char>(text_[index_ + i]);
        if (!is_utf8_continuation(c)) {
            index_ += i + 1;
            error("invalid unicode code point");
        }
        value = (value << 6) | (c & 0x3F);
    }
    // The minimum value for each length refuses overlong forms; e.g. E0 80 80 decodes to 0, below
    // 0x800, and ED A0 80 decodes to 0xD800, a surrogate.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    bool valid = value >= smallest[length] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
    if (!valid) {
        index_ += length;
        error("invalid unicode code point");
    }
    // The original bytes are copied, not re-encoded.
    out.append(text_.substr(index_, length));
    index_ += length;
}

// Takes the text of a number whose first digit stands at the reading place
// (a minus sign before it is already taken), checking only its form; answers
// whether it is an integer (no fraction, no exponent).
bool JsonTextSource::number_text() {
    auto peek_is_digit = [&] { return index_ < text_.size() && is_ascii_digit(text_[index_]); };
    if (index_ >= text_.size()) error("EOF while parsing a value");
    auto first = static_cast<unsigned char>(text_[index_++]);
    // A leading zero may not be followed by another digit, so "01" fails at the 1.
    if (first == '0') {
        if (peek_is_digit()) peek_error("invalid number");
    } else if (is_ascii_digit(first)) {
        while (peek_is_digit()) eat();
    } else {
        error("invalid number");
    }
    bool integral = true;
    if (index_ < text_.size() && text_[index_] == '.') {
        eat();
        integral = false;
        // A dot needs at least one digit after it: "1." fails with EOF, and "1.x" fails as an
        // invalid number at the x.
        if (!peek_is_digit()) {
            if (index_ < text_.size()) peek_error("invalid number");
            peek_error("EOF while parsing a value");
        }
        while (peek_is_digit()) eat();
    }
    // An exponent needs a digit after its optional sign; e.g. "1e+" is EOF and "1eZ" is an invalid
    // number.
    if (index_ < text_.size() && (text_[index_] == 'e' || text_[index_] == 'E')) {
        eat();
        integral = false;
        if (index_ < text_.size() && (text_[index_] == '+' || text_[index_] == '-')) eat();
        if (index_ >= text_.size()) error("EOF while parsing a value");
        if (!is_ascii_digit(text_[index_++])) error("invalid number");
        while (peek_is_digit()) eat();
    }
    return integral;
}

// Reads a number and its value; its first character (after a minus sign, which
// is already taken when `negative`) stands at the reading place. `start` is
// where the number's text begins.
JsonTextSource::Number JsonTextSource::number(bool negative, std::size_t start) {
    bool integral = number_text();
    std::string_view lexeme = text_.substr(start, index_ - start);
    // digits is the text without its minus sign, parsed as an unsigned magnitude and used for the
    // range estimate.
    std::string_view digits = negative ? lexeme.substr(1) : lexeme;
    Number result;
    if (integral) {
        std::uint64_t magnitude = 0;
        // Only a full parse without overflow gives an integer kind; "18446744073709551616"
        // overflows and falls through to a double.
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
        if (ec == std::errc{} && end == digits.data() + digits.size()) {
            constexpr std::uint64_t most_negative = std::uint64_t{1} << 63;
            if (!negative) {
                result.kind = Number::Kind::Unsigned;
                result.unsigned_value = magnitude;
                return result;
            }
            // Negative integers reach down to magnitude 2^63; -9223372036854775808 maps to int64
            // min, which negating the magnitude could not form. A magnitude of 0 goes to the
            // double path so that the sign of -0 is kept.
            if (magnitude != 0 && magnitude <= most_negative) {
                result.kind = Number::Kind::Signed;
                result.signed_value = magnitude == most_negative ? std::numeric_limits<std::int64_t>::min()
                                                                 : -static_cast<std::int64_t>(magnitude);
                return result;
            }
        }
    }
    // Fractions, exponents, -0 and integers too large for 64 bits are doubles.
    result.kind = Number::Kind::Float;
    // The whole lexeme is parsed, minus sign included, so the double carries the sign.
    auto [end, ec] = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), result.float_value);
    if (ec == std::errc::result_out_of_range) {
        // Too small to represent is zero; too large is refused.
        std::size_t e = digits.find_first_of("eE");
        std::string_view mantissa = digits.substr(0, e);
        long long magnitude_exponent = 0;
        // magnitude_exponent is the m with 10^(m-1) <= |mantissa| < 10^m. "123.4" gives 3; "0.001"
        // gives -2 (first nonzero byte at 4, point at 1). An all-zero mantissa is marked with the
        // smallest long long.
        std::size_t integer_digits = mantissa.find('.');
        if (integer_digits == std::string_view::npos) integer_digits = mantissa.size();
        std::size_t leading = mantissa.find_first_not_of("0.");
        if (leading == std::string_view::npos) {
            magnitude_exponent = std::numeric_limits<long long>::min();
        } else if (leading < integer_digits) {
            magnitude_exponent = static_cast<long long>(integer_digits - leading);
        } else {
            magnitude_exponent = -static_cast<long long>(leading - integer_digits - 1);
        }
        if (e != std::string_view::npos && magnitude_exponent != std::numeric_limits<long long>::min()) {
            std::string_view exponent = digits.substr(e + 1);
            bool exponent_negative = !exponent.empty() && exponent.front() == '-';
            if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) exponent.remove_prefix(1);
            long long value = 0;
            // The exponent value stops growing past 100000, which keeps it from overflowing and is
            // already far beyond the range of a double.
            for (char d : exponent) value = value > 100000 ? value : value * 10 + (d - '0');
            magnitude_exponent += exponent_negative ? -value : value;
        }
        // E.g. "1e400" gives 1 + 400 > 0 and is refused, while "0.001e-400" gives -402 and becomes
        // a zero with the number's sign.
        if (magnitude_exponent > 0) error("number out of range");
        result.float_value = negative ? -0.0 : 0.0;
    } else if (ec != std::errc{}) {
        error("invalid number");
    }
    return result;
}

}  // namespace quillon::json_detail
