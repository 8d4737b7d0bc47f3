/*
 * Lets the same type readers walk an already parsed nlohmann::json value. `current_` points at the
 * value the next read takes, and next_key or next_element move it to the next member or element
 * held in the caller's Frame. Object frames iterate over members and array frames count an index.
 * Errors carry only the message, built from found_value and the expected kind. The pointers refer
 * into the value given to the constructor, so that value must outlive every read.
 */
#include "settings/json_value_source.h"

#include "settings/json_errors.h"

namespace quillon::json_detail {

// Null and discarded values fall through to the null description after the switch.
std::string found_value(const nlohmann::json& value) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
        case Type::boolean: return found_boolean(value.get<bool>());
        case Type::number_integer: return found_integer(value.get<std::int64_t>());
        case Type::number_unsigned: return found_unsigned(value.get<std::uint64_t>());
        case Type::number_float: return found_float(value.get<double>());
        case Type::string: return found_string(value.get_ref<const std::string&>());
        case Type::array: return std::string(FOUND_SEQUENCE);
        case Type::object: return std::string(FOUND_MAP);
        case Type::binary: return "byte array";
        case Type::null:
        case Type::discarded: break;
    }
    return std::string(FOUND_NULL);
}

void JsonValueSource::fail(std::string text) const { throw JsonReadFailure{std::move(text)}; }

void JsonValueSource::invalid_type_here(std::string_view expected) const {
    fail(invalid_type(found_value(*current_), expected));
}

bool JsonValueSource::read_bool(std::string_view expected) {
    if (!current_->is_boolean()) invalid_type_here(expected);
    return current_->get<bool>();
}

std::string JsonValueSource::read_string(std::string_view expected) {
    if (!current_->is_string()) invalid_type_here(expected);
    return current_->get<std::string>();
}

JsonValueSource::Frame JsonValueSource::begin_struct(std::string_view expected) {
    // An array is also accepted as a record and is walked by index like a list.
    if (current_->is_object()) return Frame{current_, current_->begin(), 0, true};
    if (current_->is_array()) return Frame{current_, {}, 0, false};
    invalid_type_here(expected);
}

bool JsonValueSource::next_key(Frame& frame, std::string& key) {
    // Moves current_ to the member's value, so the caller's next read takes it, and advances the
    // iterator past it.
    if (frame.member == frame.container->end()) return false;
    key = frame.member.key();
    current_ = &frame.member.value();
    ++frame.member;
    return true;
}

JsonValueSource::Frame JsonValueSource::begin_list(std::string_view expected) {
    if (!current_->is_array()) invalid_type_here(expected);
    return Frame{current_, {}, 0, false};
}

bool JsonValueSource::next_element(Frame& frame) {
    if (frame.index >= frame.container->size()) return false;
    current_ = &(*frame.container)[frame.index++];
    return true;
}

// Elements left after the record's fields fail with the array's full size; e.g. three elements for
// a two-field record report length 3.
void JsonValueSource::end_struct_array(Frame& frame) {
    if (frame.index < frame.container->size()) {
        fail(invalid_length(frame.container->size(), "fewer elements in array"));
    }
}

JsonValueSource::EnumFrame JsonValueSource::begin_enum() {
    if (current_->is_string()) return EnumFrame{current_->get<std::string>(), nullptr};
    if (current_->is_object()) {
        // The object form must have exactly one member; its key names the variant and its value is
        // kept as the payload for end_enum.
        if (current_->size() != 1) fail(invalid_value(FOUND_MAP, "map with a single key"));
        auto member = current_->begin();
        return EnumFrame{member.key(), &member.value()};
    }
    invalid_type_here("string or map");
}

void JsonValueSource::end_enum(EnumFrame& frame) {
    // Only a null payload, or the bare string form, counts as a unit variant.
    if (frame.payload != nullptr && !frame.payload->is_null()) {
        fail(invalid_type(found_value(*frame.payload), "unit"));
    }
}

}  // namespace quillon::json_detail
