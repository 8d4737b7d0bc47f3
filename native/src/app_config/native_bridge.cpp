/*
 * Views the packed bridge script bytes as text, without copying them.
 */
#include "app_config/native_bridge.h"

namespace quillon {

std::string_view native_bridge_script() {
    const std::span<const std::uint8_t> bytes = native_bridge_script_bytes();
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace quillon
