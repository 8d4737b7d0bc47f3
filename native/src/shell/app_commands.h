// The commands as the shell reaches them: the pages' invoke calls and the
// autostart value brought in line at start.
#pragma once

#include <string_view>

#include "page_host/page_host.h"

namespace quillon {

PageReply run_command(std::string_view command, std::string_view args_json);

// The result is for the log of whoever wants it; start-up goes on regardless.
bool sync_autostart_at_start(bool start_with_os);

}  // namespace quillon
