// The Windows desktop is handed each window as the configuration declares
// it: one conversion, for the program and for the tests that stand in for it.
#pragma once

#include "app_config/app_config.h"
#include "platform/win32/window_spec.h"

namespace quillon {

constexpr Win32WindowSpec window_spec_of(const WindowConfig& config) {
    return {config.label,       config.title,         config.size.width,
            config.size.height, config.always_on_top, config.shown_in_taskbar};
}

}  // namespace quillon
