#include "programs/desk_pad_view.h"

#include <algorithm>

#include "keyboard/hook_state.h"
#include "text/chars.h"
#include "text/utf.h"

namespace quillon {

namespace {

constexpr std::string_view NEW_ROW = "\r\n";

std::string_view hotkey_name(HotkeyMode mode) {
    switch (mode) {
        case HotkeyMode::CtrlSpace: return "Ctrl+Space";
        case HotkeyMode::AltShift: return "Alt+Shift";
        case HotkeyMode::CtrlShift: return "Ctrl+Shift";
    }
    return "Ctrl+Shift";
}

// Rows no wider than `columns`, filled cell by cell.
class RowCutter {
public:
    explicit RowCutter(int columns) : columns_(std::max(columns, 1)) {}

    void put(std::string_view cell, int width) {
        if (width > 0 && used_ + width > columns_) end_row();
        current_ += cell;
        used_ += width;
    }

    // A character as the pad shows it: control characters in caret form, C1
    // controls as the replacement character, a wide character that can never
    // fit as the replacement character too.
    void put_char(char32_t c) {
        std::string cell;
        if (c == U'\t') {
            for (int i = 0; i < 4; ++i) put(" ", 1);
            return;
        }
        if (c < 0x20 || c == 0x7F) {
            put("^", 1);
            put(std::string(1, static_cast<char>(c ^ 0x40)), 1);
            return;
        }
        int width = display_width(c);
        if ((c >= 0x80 && c < 0xA0) || width > columns_) {
            c = REPLACEMENT_CHARACTER;
            width = 1;
        }
        append_utf8(cell, c);
        put(cell, width);
    }

    void end_row() {
        rows_.push_back(std::move(current_));
        current_.clear();
        used_ = 0;
    }

    // The rows, the current one last; an empty row follows a full last one.
    std::vector<std::string> finish() {
        const bool full = used_ >= columns_;
        end_row();
        if (full) end_row();
        return std::move(rows_);
    }

private:
    int columns_;
    std::vector<std::string> rows_;
    std::string current_;
    int used_ = 0;
};

// `text` cut at `columns`, without wrapping: the status row.
std::string cut_to(std::string_view text, int columns) {
    std::string row;
    int used = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const int width = display_width(next_utf8(text, pos));
        if (used + width > columns) break;
        row += text.substr(start, pos - start);
        used += width;
    }
    return row;
}

}  // namespace

std::string hotkey_script(const std::string& toggle_language) {
    return "{" + std::string(hotkey_name(parse_hotkey_mode(toggle_language))) + "}";
}

std::string pad_banner(const std::string& toggle_language, PadBannerKeys keys) {
    const HotkeyMode mode = parse_hotkey_mode(toggle_language);
    std::string banner =
        "Typing pad: type as in any editor; your keys go through the input method.\n"
        "Enter starts a new line. The caret stays at the end of the text, so arrow\n"
        "keys are ignored (the pad says so). Alt+letter types Esc, then the letter.\n"
        "[VI] or [EN]: the mode your keys meet now (EN where they stay plain).\n";
    banner += "Language hotkey: ";
    banner += hotkey_name(mode);
    banner += mode == HotkeyMode::CtrlSpace ? ".\n" : " (a terminal cannot send it: Ctrl+Space plays it).\n";
    if (keys.settings) banner += "Ctrl+O shows the settings window again (\"C\xE1\xBA\xA5u h\xC3\xACnh\").\n";
    banner += keys.quit ? "Ctrl+Q quits (\"Tho\xC3\xA1t\"); so do Ctrl+C and Ctrl+D." : "Ctrl+C or Ctrl+D quits.";
    return banner;
}

std::vector<std::string> pad_rows(const PadShown& shown, PadSize size) {
    const int columns = std::max(size.columns, 1);
    RowCutter text(columns);
    for (std::size_t pos = 0; pos < shown.text.size();) {
        const char32_t c = next_utf8(shown.text, pos);
        if (c == U'\n') {
            text.end_row();
        } else {
            text.put_char(c);
        }
    }
    std::vector<std::string> rows = text.finish();
    // The status row, unless the terminal has room for one row only.
    const std::size_t room = static_cast<std::size_t>(std::max(size.rows - 1, 1));
    if (rows.size() > room) rows.erase(rows.begin(), rows.end() - static_cast<std::ptrdiff_t>(room));
    if (size.rows > 1) {
        std::string status = shown.vietnamese ? "[VI]" : "[EN]";
        if (!shown.note.empty()) status += "  " + shown.note;
        rows.insert(rows.begin(), cut_to(status, columns));
    }
    return rows;
}

std::string redraw_pad(const std::vector<std::string>& rows, int previous_rows) {
    // Row by row, never by erasing to the end of the screen from the pad's
    // first row: when that row is the screen's top one (a pad as tall as the
    // terminal), some terminals (tmux, and others that scroll on a clear)
    // take that erase for clearing the screen and keep the old pad in the
    // scrollback, a copy for every key.
    std::string bytes;
    const int last_kept = std::max(static_cast<int>(rows.size()), 1) - 1;
    int cursor = std::max(previous_rows, 1) - 1;  // the cursor's row, from the drawing's top
    for (; cursor > last_kept; --cursor) bytes += "\r\x1b[K\x1b[A";
    if (cursor > 0) bytes += "\x1b[" + std::to_string(cursor) + "A";
    bytes += "\r\x1b[K";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) bytes += std::string(NEW_ROW) + "\x1b[K";
        bytes += rows[i];
    }
    return bytes;
}

std::string banner_bytes(std::string_view banner) {
    std::string bytes;
    for (const char c : banner) {
        if (c == '\n') {
            bytes += NEW_ROW;
        } else {
            bytes += c;
        }
    }
    return bytes += NEW_ROW;
}

std::string repaint_pad(std::string_view banner, const std::vector<std::string>& rows) {
    return "\x1b[H\x1b[2J" + banner_bytes(banner) + redraw_pad(rows, 1);
}

}  // namespace quillon
