#include "platform/file_system.h"

#include <string>

namespace quillon {

Outcome replace_file_content(FileSystem& files, std::string_view path, std::string_view bytes) {
    const std::string temporary = std::string(path) + ".tmp";
    Outcome written = files.write_file(temporary, bytes);
    if (!written.ok()) {
        files.remove_file(temporary);
        return Outcome::failure("Could not write " + temporary + ": " + written.error);
    }
    Outcome replaced = files.replace_file(temporary, path);
    if (!replaced.ok()) {
        files.remove_file(temporary);
        return Outcome::failure("Could not replace " + std::string(path) + ": " + replaced.error);
    }
    return Outcome::success();
}

}  // namespace quillon
