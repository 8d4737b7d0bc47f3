#include "testing/standin/process.h"

namespace quillon {

Result<std::string> StandinProcess::executable_path() {
    if (!path_error_.empty()) return Result<std::string>::failure(path_error_);
    return Result<std::string>::success(path_);
}

std::uintptr_t StandinProcess::start_elevated(std::string_view path) {
    starts_.emplace_back(path);
    return start_answer_;
}


}  // namespace quillon
