// Stand-in environment: variables held in memory that a test sets. Safe to
// read from the log writer thread while a test sets them.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/environment.h"

namespace quillon {

class StandinEnvironment final : public Environment {
public:
    std::optional<std::u16string> variable(std::u16string_view name) override;

    void set_variable(std::u16string name, std::u16string value);
    void unset_variable(std::u16string_view name);
    // No variable set, as at the start.
    void clear();

private:
    mutable std::mutex mutex_;
    std::map<std::u16string, std::u16string, std::less<>> variables_;
};

}  // namespace quillon
