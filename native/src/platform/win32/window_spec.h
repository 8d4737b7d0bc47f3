// One of the program's two windows as its configuration declares it, handed
// to the desktop by the program, so that the desktop restates none of it.
#pragma once

#include <string_view>

namespace quillon {

struct Win32WindowSpec {
    std::string_view label;
    std::string_view title;  // UTF-8
    double width = 0;        // of the page, in logical pixels
    double height = 0;
    bool always_on_top = false;
    bool shown_in_taskbar = true;
};

}  // namespace quillon
