// The interactive typing pad of quillon-desk: each key typed in the terminal
// goes through the keyboard side on the stand-in desktop, and the line shows
// the window's text as it changes.
#pragma once

#include <mutex>
#include <string>

namespace quillon {

class Desktop;

// The script that types the language hotkey named by the settings' text.
std::string hotkey_script(const std::string& toggle_language);

// Whether standard input is a terminal the pad can use.
bool desk_pad_available();

// Runs until Ctrl+D or Ctrl+C. `toggle_script` is what Ctrl+Space plays (the
// configured language hotkey). Each key is typed holding `desk_lock`, when
// given, so that others may use the desktop between keys. Returns the
// process's exit status.
int run_desk_pad(Desktop& desktop, const std::string& toggle_script, std::mutex* desk_lock = nullptr);

}  // namespace quillon
