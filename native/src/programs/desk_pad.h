// The interactive typing pad of quillon-desk: each key typed in the terminal
// goes through the keyboard side on the stand-in desktop, and the line shows
// the window's text as it changes.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace quillon {

class Desktop;

// The script that types the language hotkey named by the settings' text.
std::string hotkey_script(const std::string& toggle_language);

// The tray's two entries as keys of the pad, for the program that has a tray
// (quillon): Ctrl+O is "Cấu hình" (shows the settings window again), Ctrl+Q
// is "Thoát" (ends the program; the pad ends with it). quillon-desk has none.
struct PadTrayKeys {
    std::function<void()> show_settings;
    std::function<void()> quit;
};

// The pad's first line: how to type, end, and toggle the language with the
// hotkey named by the settings' text; with `tray_keys`, also the keys of the
// tray's entries.
std::string pad_banner(const std::string& toggle_language, bool tray_keys = false);

// What the pad shows for the window's text: the language, then the text on
// one logical line (line breaks as a return sign, tabs as spaces, other
// control characters in caret form, so that none moves the cursor).
std::string pad_line(bool vietnamese, std::string_view window_text);

// Terminal bytes that draw a pad line in place of the previous one.
struct PadFrame {
    std::string bytes;
    // Rows from the line's first to the one the cursor ends on, both counted.
    int rows = 1;
};

// Redraws `line` on a terminal `width` columns wide, over a previous drawing
// of `previous_rows` rows whose last row holds the cursor. A line longer than
// the terminal is wide wraps, so the cursor first goes back up to the
// drawing's first row.
PadFrame redraw_pad(std::string_view line, int width, int previous_rows);

// Whether standard input is a terminal the pad can use.
bool desk_pad_available();

// Runs until Ctrl+D or Ctrl+C. A terminal cannot send a lone Ctrl+Shift or
// Alt+Shift, so Ctrl+Space plays the language hotkey that `toggle_language`
// names at the time (the settings' text). Each key is typed holding
// `desk_lock`, when given, so that others may use the desktop between keys.
// Returns the process's exit status.
int run_desk_pad(Desktop& desktop, const std::function<std::string()>& toggle_language,
                 std::mutex* desk_lock = nullptr, const PadTrayKeys& tray_keys = {});

}  // namespace quillon
