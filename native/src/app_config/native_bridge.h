#pragma once

#include <string_view>

namespace quillon {

extern const std::string_view NATIVE_BRIDGE_SCRIPT;

}  // namespace quillon
