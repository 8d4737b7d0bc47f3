// What the typing pad draws on the terminal: the banner printed once above
// it, and the pad itself, a status row with the mode mark followed by the
// window's text, redrawn in place as either changes.
//
// The pad cuts its rows itself (at the text's line breaks and at the right
// margin) and never draws more rows than the terminal has, so that going
// back up to its first row always stays on the screen. After a resize it
// clears the screen and draws the banner and the pad again from the top: a
// terminal that reflows its lines on a resize has moved the old drawing to
// rows that no count of the pad's own can find.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillon {

struct PadSize {
    int columns = 80;
    int rows = 24;
};

// What the pad shows.
struct PadShown {
    bool vietnamese = true;  // the mode the keys meet: the mark [VI] or [EN]
    std::string note;        // after the mark, for instance why a key did nothing
    std::string text;        // the window's text
};

// The keys the banner names besides typing and the hotkey.
struct PadBannerKeys {
    bool settings = false;  // Ctrl+O shows the settings window ("Cấu hình")
    bool quit = false;      // Ctrl+Q quits the program ("Thoát")
};

// The script that types the language hotkey named by the settings' text.
std::string hotkey_script(const std::string& toggle_language);

// The lines above the pad: how to type, what the mark says, the language
// hotkey named by the settings' text and which key plays it, and the keys
// that show the settings and quit.
std::string pad_banner(const std::string& toggle_language, PadBannerKeys keys);

// The rows the pad draws for `shown` on a terminal of `size`: the status row,
// then the text's rows, only the last ones when they do not all fit. None is
// wider than the terminal; when the text's last row fills it, an empty row
// follows for the cursor, so that where the cursor stands does not depend on
// how the terminal treats its last column. Line breaks start a new row, a tab
// is four spaces and other control characters show in caret form, so that
// none of them moves the cursor.
std::vector<std::string> pad_rows(const PadShown& shown, PadSize size);

// Terminal bytes that draw `rows` in place of a drawing of `previous_rows`
// rows, with the cursor on that drawing's last row; the cursor ends after the
// last row's text.
std::string redraw_pad(const std::vector<std::string>& rows, int previous_rows);

// Terminal bytes that clear the screen and draw the banner and `rows` from the
// top, for a terminal just resized.
std::string repaint_pad(std::string_view banner, const std::vector<std::string>& rows);

// The banner's lines as a terminal in raw mode needs them (each line ended
// with a carriage return and a line feed).
std::string banner_bytes(std::string_view banner);

}  // namespace quillon
