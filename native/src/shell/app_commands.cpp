/*
 * Every command is refused with "unknown command" and its name; autostart sync always reports
 * success.
 */
#include "shell/app_commands.h"

#include <string>

namespace quillon {

PageReply run_command(std::string_view command, std::string_view) {
    return PageReply{false, "unknown command " + std::string(command)};
}

bool sync_autostart_at_start(bool) { return true; }

}  // namespace quillon
