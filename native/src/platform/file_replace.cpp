#include "platform/file_system.h"

#include <string>

namespace quillon {

std::string too_large_file_text() {
    return "the file is larger than " + std::to_string(MAX_READ_FILE_BYTES / (1024 * 1024)) + " MiB";
}

Outcome replace_file_content(FileSystem& files, std::string_view path, std::string_view bytes) {
    // A link kept in a dotfiles folder must stay a link: the new file is made
    // beside what it leads to and takes that file's place.
    const Result<std::string> resolved = files.resolve_links(path);
    if (!resolved.ok())
        return Outcome::failure("Could not follow the link " + std::string(path) + ": " + resolved.error);
    const std::string& target = *resolved.value;
    const std::string temporary = target + ".tmp";
    Outcome written = files.write_file(temporary, bytes);
    if (!written.ok()) {
        files.remove_file(temporary);
        return Outcome::failure("Could not write " + temporary + ": " + written.error);
    }
    Outcome replaced = files.replace_file(temporary, target);
    if (!replaced.ok()) {
        files.remove_file(temporary);
        return Outcome::failure("Could not replace " + target + ": " + replaced.error);
    }
    return Outcome::success();
}

}  // namespace quillon
