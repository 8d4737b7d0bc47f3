/*
 * Reads a command's arguments from the parsed JSON and shapes its replies. Each CommandArgs reader
 * goes through find, which records the first missing or ill-typed key through refuse. Later reads
 * return empty defaults (an empty string, false, 0), so a body reads everything and checks ok()
 * once. A reply is compact JSON text or the bare error text. read_utf8_file refuses a file whose
 * bytes are not all valid UTF-8.
 */
#include "commands/command_body.h"

#include "text/utf.h"

namespace quillon {

namespace {

// The expected part of the argument errors, in the settings readers' words.
constexpr std::string_view EXPECTED_STRING = "a string";
constexpr std::string_view EXPECTED_BOOLEAN = "a boolean";
constexpr std::string_view EXPECTED_UNSIGNED = "an unsigned integer";

}  // namespace

const nlohmann::json* ArgumentReader::member(std::string_view key) const {
    // Arguments that are not a JSON object, an array for example, give null here. find then
    // reports every key as missing.
    if (!ok() || !args_.is_object()) return nullptr;
    const auto found = args_.find(key);
    return found != args_.end() ? &*found : nullptr;
}

const nlohmann::json* CommandArgs::find(std::string_view key) {
    const nlohmann::json* value = member(key);
    // The ok() test keeps the first error and spares building the text of a later one.
    if (value == nullptr && ok())
        fail(key, "command " + std::string(command_) + " missing required key " + std::string(key));
    return value;
}

void CommandArgs::fail(std::string_view key, std::string reason) {
    refuse("invalid args `" + std::string(key) + "` for command `" + std::string(command_) + "`: " + reason);
}

std::string CommandArgs::text(std::string_view key) {
    const nlohmann::json* value = find(key);
    if (value == nullptr) return {};
    if (!value->is_string()) {
        fail(key, invalid_type_error(*value, EXPECTED_STRING));
        return {};
    }
    return value->get<std::string>();
}

bool CommandArgs::boolean(std::string_view key) {
    const nlohmann::json* value = find(key);
    if (value == nullptr) return false;
    if (!value->is_boolean()) {
        fail(key, invalid_type_error(*value, EXPECTED_BOOLEAN));
        return false;
    }
    return value->get<bool>();
}

std::uint64_t CommandArgs::index(std::string_view key) {
    const nlohmann::json* value = find(key);
    if (value == nullptr) return 0;
    if (value->is_number_unsigned()) return value->get<std::uint64_t>();
    // The parser keeps only negative whole numbers (and "-0") as signed ones.
    if (value->is_number_integer() && value->get<std::int64_t>() == 0) return 0;
    // For example, -0 reads as 0, -3 fails as an invalid value, and 1.5 or "3" fail as an invalid
    // type.
    if (value->is_number_integer()) {
        fail(key, invalid_value_error(*value, EXPECTED_UNSIGNED));
    } else {
        fail(key, invalid_type_error(*value, EXPECTED_UNSIGNED));
    }
    return 0;
}

Result<std::string> reply_null() { return Result<std::string>::success("null"); }

Result<std::string> reply_value(const nlohmann::json& value) {
    // Texts that reach a reply are UTF-8 already; a stray byte must still not
    // take the reply down.
    return Result<std::string>::success(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

Result<std::string> reply_settings(const QuillonSettings& settings) {
    return Result<std::string>::success(settings.serialize(JsonStyle::Compact));
}

Result<std::string> reply_error(std::string text) { return Result<std::string>::failure(std::move(text)); }

bool was_chosen(const std::set<std::string, std::less<>>& chosen, std::string_view path) {
    // The match is exact: a path that differs only in letter case or separators counts as not
    // chosen.
    return chosen.find(path) != chosen.end();
}

Result<std::string> read_utf8_file(FileSystem& files, std::string_view path) {
    Result<std::string> content = files.read_file(path);
    // A read failure is passed on with its own text.
    if (!content.ok()) return content;
    const std::size_t valid = utf8_valid_up_to(*content.value);
    // The content counts as text only when the valid prefix is the whole file. The failure gives
    // the length of that prefix as the offset.
    if (valid != content.value->size()) {
        return Result<std::string>::failure("the file is not UTF-8 text (invalid byte at offset " +
                                            std::to_string(valid) + ")");
    }
    return content;
}

}  // namespace quillon
