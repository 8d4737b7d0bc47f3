// The typing pad of the programs on the stand-in desktop (quillon-desk, and
// quillon on Linux): each key typed in the terminal goes through the keyboard
// side into a window of the stand-in desktop, and the pad shows the window's
// text under a status row with the mode mark. It redraws when a key changed
// the text, when the mode changed from elsewhere (the settings page, the
// hotkey, another window in front), and when the terminal was resized.
//
// The window's field keeps its caret at the end, so keys that would move it
// (arrows, Home, Delete...) are not typed: the status row says that they are
// ignored.
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "programs/desk_pad_keys.h"
#include "programs/desk_pad_view.h"

namespace quillon {

class Desktop;

struct DeskPadOptions {
    Desktop* desktop = nullptr;
    // The language hotkey as now configured (the page may change it): the
    // pad's Ctrl+Space plays it, as a terminal cannot send Ctrl+Shift or
    // Alt+Shift on its own.
    std::function<std::string()> toggle_language;
    // Held while a key is typed or the desktop is read, so that others may
    // use the desktop between keys.
    std::mutex* desk_lock = nullptr;
    // Ctrl+O, the tray's "Cấu hình": shows the settings window again. Called
    // on the pad's thread with the pad cleared from the terminal and no lock
    // held, so that it may print whole lines; the pad is drawn again below them.
    std::function<void()> show_settings;
    // Ctrl+Q, the tray's "Thoát". When set, Ctrl+C and Ctrl+D call it too,
    // once the pad has given the terminal back; the pad then returns.
    std::function<void()> quit;
    // The terminal the keys come from and the pad is drawn on.
    int input = 0;
    int output = 1;
};

// Whether standard input is a terminal the pad can use.
bool desk_pad_available();

// Runs until Ctrl+D or Ctrl+C (and Ctrl+Q when `quit` is set), or until the
// terminal closes. Returns the process's exit status.
int run_desk_pad(const DeskPadOptions& options);

// For the program's end, from any thread: the cursor goes below the pad,
// which is not drawn again, so that what the terminal shows next starts on a
// line of its own, and the terminal gets back the mode it had before the pad
// made it raw (so that the shell after us is not left raw). Nothing when no
// pad holds the terminal.
void end_pad_drawing();

// Prints `text` on the terminal where a running pad cannot draw over it: the
// pad is cleared, the text printed (a line break added when it lacks one)
// and the pad drawn again below it. Without a pad it goes to `without_pad`.
// For messages from other threads while the pad runs.
void print_above_pad(std::string_view text, std::FILE* without_pad = stdout);

}  // namespace quillon
