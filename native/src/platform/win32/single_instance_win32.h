// The Win32 single-instance mutex (Windows builds only).
#pragma once

#include "platform/single_instance.h"

namespace quillon {

SingleInstancePort& win32_single_instance();

}  // namespace quillon
