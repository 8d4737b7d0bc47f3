// Lays out JSON text in the compact or the pretty style, with the program's
// exact string escapes. Internal to the settings module.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/json_read.h"

namespace quillon::json_detail {

class JsonLayout {
public:
    explicit JsonLayout(JsonStyle style) : pretty_(style == JsonStyle::Pretty) {}

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }

    // Starts a member of the current object; its value follows.
    void key(std::string_view name);
    // Starts an element of the current array; its value follows.
    void element() { start_entry(); }

    void string(std::string_view text);
    void boolean(bool value) { out_ += value ? "true" : "false"; }

    std::string take() { return std::move(out_); }

private:
    void open(char bracket);
    void close(char bracket);
    void start_entry();
    void new_line();

    std::string out_;
    bool pretty_;
    // Per open bracket: whether it holds an entry yet.
    std::vector<bool> has_entries_;
};

// Appends `text` as a JSON string: only the quotation mark, the backslash and
// the control characters are escaped; every other character stays as it is.
void append_json_string(std::string& out, std::string_view text);

}  // namespace quillon::json_detail
