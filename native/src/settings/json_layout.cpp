/*
 * Writes JSON text into one string as the caller steps through it. Each open bracket pushes an
 * entry onto has_entries_, and each close pops it. start_entry puts a comma before every entry but
 * the first. In the pretty style, new_line indents two spaces per open bracket. Callers must pair
 * begin and end calls, and must call key or element before each value; take hands the text over.
 */
#include "settings/json_layout.h"

namespace quillon::json_detail {

void append_json_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\b': out += "\\b"; continue;
            case '\t': out += "\\t"; continue;
            case '\n': out += "\\n"; continue;
            case '\f': out += "\\f"; continue;
            case '\r': out += "\\r"; continue;
            default: break;
        }
        if (byte < 0x20) {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

void JsonLayout::key(std::string_view name) {
    start_entry();
    append_json_string(out_, name);
    out_ += pretty_ ? ": " : ":";
}

void JsonLayout::string(std::string_view text) { append_json_string(out_, text); }

void JsonLayout::open(char bracket) {
    out_ += bracket;
    has_entries_.push_back(false);
}

// An empty object or array closes on the same line: "[]".
void JsonLayout::close(char bracket) {
    bool had_entries = has_entries_.back();
    has_entries_.pop_back();
    // new_line runs after the pop, so the closing bracket lines up with its opening line: a pretty
    // {"a":true} comes out as "{", then "  \"a\": true", then "}".
    if (had_entries) new_line();
    out_ += bracket;
}

void JsonLayout::start_entry() {
    // Needs an open bracket, since has_entries_ is empty outside any object or array.
    if (has_entries_.back()) out_ += ',';
    has_entries_.back() = true;
    new_line();
}

void JsonLayout::new_line() {
    if (!pretty_) return;
    out_ += '\n';
    out_.append(2 * has_entries_.size(), ' ');
}

}  // namespace quillon::json_detail
