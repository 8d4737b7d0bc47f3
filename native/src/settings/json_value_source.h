// Reading of an already parsed JSON value (a command's argument) for the
// settings readers. It offers the same steps as the text source, so one set of
// type readers serves both; its errors carry no position. Objects are visited
// in ascending byte order of their keys, the order in which they are stored.
// Internal to the settings module.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillon::json_detail {

class JsonValueSource {
public:
    explicit JsonValueSource(const nlohmann::json& value) : current_(&value) {}

    struct Frame {
        const nlohmann::json* container = nullptr;
        nlohmann::json::const_iterator member;  // objects
        std::size_t index = 0;                  // arrays
        bool is_object = false;
    };
    struct EnumFrame {
        std::string name;
        const nlohmann::json* payload = nullptr;  // the member's value of the object form
    };

    bool read_bool(std::string_view expected);
    std::string read_string(std::string_view expected);

    Frame begin_struct(std::string_view expected);
    bool next_key(Frame& frame, std::string& key);
    void begin_member_value(Frame&) {}
    void end_object(Frame&) {}

    Frame begin_list(std::string_view expected);
    bool next_element(Frame& frame);
    void end_struct_array(Frame& frame);
    void end_list(Frame&) {}

    EnumFrame begin_enum();
    void end_enum(EnumFrame& frame);

    void skip_value() {}

    [[noreturn]] void fail(std::string text) const;
    void finish() {}

private:
    [[noreturn]] void invalid_type_here(std::string_view expected) const;

    // The value that the next read takes.
    const nlohmann::json* current_;
};

// The "found" part of an invalid-type error for a parsed value.
std::string found_value(const nlohmann::json& value);

}  // namespace quillon::json_detail
