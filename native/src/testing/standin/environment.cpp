/*
 * Keeps test-set environment variables in a map guarded by one mutex, so reads and writes from
 * different threads see whole values. The transparent comparator lets lookups take a string view
 * without building a string.
 */
#include "testing/standin/environment.h"

namespace quillon {

std::optional<std::u16string> StandinEnvironment::variable(std::u16string_view name) {
    std::lock_guard hold(mutex_);
    const auto found = variables_.find(name);
    if (found == variables_.end()) return std::nullopt;
    return found->second;
}

void StandinEnvironment::set_variable(std::u16string name, std::u16string value) {
    std::lock_guard hold(mutex_);
    variables_[std::move(name)] = std::move(value);
}

void StandinEnvironment::unset_variable(std::u16string_view name) {
    std::lock_guard hold(mutex_);
    const auto found = variables_.find(name);
    // Unsetting a name that is not set does nothing.
    if (found != variables_.end()) variables_.erase(found);
}

void StandinEnvironment::clear() {
    std::lock_guard hold(mutex_);
    variables_.clear();
}

}  // namespace quillon
