// Windows file paths as UTF-8 text: either separator is read, a backslash
// is written.
#pragma once

#include <string>
#include <string_view>

namespace quillon {

// `name` inside `folder`, with one separator between; `name` alone when the
// folder is empty.
std::string join_path(std::string_view folder, std::string_view name);

// The part after the last "\" or "/", or the whole path.
std::string_view file_name_of(std::string_view path);

}  // namespace quillon
