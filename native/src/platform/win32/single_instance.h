// The Win32 single-instance mutex and restart mark (Windows builds only).
#pragma once

#include <memory>
#include <string_view>

#include "platform/single_instance.h"

namespace quillon {

inline constexpr std::string_view INSTANCE_MUTEX_NAME = "Global\\Quillon_SingleInstance_Mutex";
inline constexpr std::string_view RESTART_MARK_NAME = "Global\\Quillon_Restarting_Mark";

// The program's own, never destroyed: its handles go with the process.
SingleInstancePort& win32_single_instance();

// Marks of other names, for tests; destroying one closes its handles.
std::unique_ptr<SingleInstancePort> make_win32_single_instance(std::string_view mutex_name, std::string_view mark_name);

}  // namespace quillon
