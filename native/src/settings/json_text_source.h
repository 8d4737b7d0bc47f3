// Strict reading of JSON text for the settings readers. It walks the text once,
// front to back, under the direction of the type readers, so that an error is
// reported where reading stopped ("... at line L column C") and in the order in
// which the text presents its faults. Internal to the settings module.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillon::json_detail {

class JsonTextSource {
public:
    explicit JsonTextSource(std::string_view text) : text_(text) {}

    // An object or array being read; `first` is true until its first member.
    struct Frame {
        bool is_object = false;
        bool first = true;
    };
    // An enumeration value: a bare name, or an object whose one key names it.
    struct EnumFrame {
        bool braced = false;
        std::string name;
    };

    bool read_bool(std::string_view expected);
    std::string read_string(std::string_view expected);

    Frame begin_struct(std::string_view expected);
    bool next_key(Frame& frame, std::string& key);
    void begin_member_value(Frame& frame);
    void end_object(Frame& frame);

    Frame begin_list(std::string_view expected);
    bool next_element(Frame& frame);
    // Closes an array read as a record: values beyond the record's fields are
    // an error here, where they start.
    void end_struct_array(Frame& frame);
    void end_list(Frame& frame);

    EnumFrame begin_enum();
    void end_enum(EnumFrame& frame);

    // Reads one well-formed value of any kind and forgets it.
    void skip_value();

    // A data error at the place where reading stands.
    [[noreturn]] void fail(std::string text) const;

    // After the top-level value only whitespace may follow.
    void finish();

private:
    struct Number;

    std::optional<unsigned char> peek_past_whitespace();
    void eat() { ++index_; }
    [[noreturn]] void error(std::string_view text) const;
    [[noreturn]] void peek_error(std::string_view text) const;
    [[noreturn]] void error_at(std::size_t offset, std::string_view text) const;
    [[noreturn]] void invalid_type_here(std::string_view expected);

    void enter_nested();
    void leave_nested() { ++remaining_depth_; }
    void expect_colon();
    void expect_ident(std::string_view rest);
    void close_array();
    bool next_item(Frame& frame, char closer);
    std::string string_body();
    void escape_into(std::string& out);
    char32_t hex_escape();
    void utf8_sequence_into(std::string& out);
    bool number_text();
    Number number(bool negative, std::size_t start);

    std::string_view text_;
    std::size_t index_ = 0;
    // Deeper nesting than this is refused before it can exhaust the stack.
    int remaining_depth_ = 128;
};

}  // namespace quillon::json_detail
