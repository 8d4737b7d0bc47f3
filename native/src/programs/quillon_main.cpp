// quillon: the program. On Windows it runs on the Win32 desktop with its
// pages in web views; on Linux on the stand-in desktop, with its pages in
// Chromium and the terminal as the keyboard.
#include <string>
#include <vector>

#include "programs/quillon_program.h"

int main(int argc, char** argv) { return quillon::run_quillon(std::vector<std::string>(argv, argv + argc)); }
