// The program's main for each system: the desktop, the single-instance mark
// and the pages' browser it hands to the shell's entry.
#pragma once

#include <string>
#include <vector>

namespace quillon {

// `arguments` with the program's path first; returns the exit code.
int run_quillon(const std::vector<std::string>& arguments);

}  // namespace quillon
