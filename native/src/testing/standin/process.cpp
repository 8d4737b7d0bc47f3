/*
 * Answers from what a test set: a non-empty path error wins over the path, and each elevated start
 * is noted before the set answer returns.
 */
#include "testing/standin/process.h"

#include "testing/standin/recent_records.h"

namespace quillon {

Result<std::string> StandinProcess::executable_path() {
    if (!path_error_.empty()) return Result<std::string>::failure(path_error_);
    return Result<std::string>::success(path_);
}

std::uintptr_t StandinProcess::start_elevated(std::string_view path) {
    keep_recent(starts_, std::string(path));
    return start_answer_;
}

}  // namespace quillon
