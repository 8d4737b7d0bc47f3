#include "testing/standin/process.h"

namespace quillon {

ExecutablePath StandinProcess::executable_path() {
    if (!path_error_.empty()) return ExecutablePath{false, {}, path_error_};
    return ExecutablePath{true, path_, {}};
}

std::uintptr_t StandinProcess::start_elevated(std::string_view path) {
    starts_.emplace_back(path);
    return start_answer_;
}


}  // namespace quillon
