/*
 * Joins a folder and a name with a backslash, and cuts a path's file name after its last
 * separator, either kind.
 */
#include "platform/file_path.h"

namespace quillon {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string join_path(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // A folder already ending in "\" or "/" gets no second one: "C:\a/" and "b" give "C:\a/b".
    if (!path.empty() && !is_separator(path.back())) path.push_back('\\');
    path.append(name);
    return path;
}

std::string_view file_name_of(std::string_view path) {
    const auto cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace quillon
