#include "programs/desk_pad.h"

#include <cstdio>
#include <string>
#include <variant>

#include "platform/input_codes.h"
#include "testing/standin/desktop.h"
#include "testing/standin/desktop_script.h"
#include "hook/keyboard_side.h"
#include "text/chars.h"
#include "text/utf.h"
#include "keyboard/hotkey.h"

#ifndef _WIN32
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace quillon {

namespace {

std::string_view hotkey_name(HotkeyMode mode) {
    switch (mode) {
        case HotkeyMode::CtrlSpace: return "Ctrl+Space";
        case HotkeyMode::AltShift: return "Alt+Shift";
        case HotkeyMode::CtrlShift: return "Ctrl+Shift";
    }
    return "Ctrl+Shift";
}

// Where a line ends on a terminal `width` columns wide: the row of its last
// character, and whether that character filled the row. A terminal then
// keeps the cursor on that row until the next character comes.
struct LineEnd {
    int row = 0;
    bool row_full = false;
};

LineEnd line_end(std::string_view line, int width) {
    int row = 0;
    int column = 0;
    for (std::size_t pos = 0; pos < line.size();) {
        const int columns = display_width(next_utf8(line, pos));
        if (columns == 0) continue;
        // A wide character that does not fit goes whole to the next row.
        if (column + columns > width) {
            ++row;
            column = 0;
        }
        column += columns;
    }
    return {row, column >= width};
}

}  // namespace

std::string hotkey_script(const std::string& toggle_language) {
    return "{" + std::string(hotkey_name(parse_hotkey_mode(toggle_language))) + "}";
}

std::string pad_banner(const std::string& toggle_language, bool tray_keys) {
    const HotkeyMode mode = parse_hotkey_mode(toggle_language);
    std::string banner = tray_keys ? "Typing pad: type as in any editor; Ctrl+O shows the settings window "
                                     "(\"Cấu hình\"), Ctrl+Q quits (\"Thoát\"), Ctrl+D too. The language hotkey is "
                                   : "Typing pad: type as in any editor; Ctrl+D ends. The language hotkey is ";
    banner += hotkey_name(mode);
    if (mode == HotkeyMode::CtrlSpace) return banner + ".";
    return banner + ": a terminal cannot send it, so Ctrl+Space plays it.";
}

std::string pad_line(bool vietnamese, std::string_view window_text) {
    std::string shown = vietnamese ? "[VI] " : "[EN] ";
    for (std::size_t pos = 0; pos < window_text.size();) {
        const char32_t c = next_utf8(window_text, pos);
        if (c == U'\n') {
            shown += " \xE2\x8F\x8E ";  // a return sign: the pad keeps to one line
        } else if (c == U'\t') {
            shown += "    ";
        } else if (c < 0x20 || c == 0x7F) {
            shown += '^';
            shown += static_cast<char>(c ^ 0x40);
        } else if (c >= 0x80 && c < 0xA0) {
            append_utf8(shown, REPLACEMENT_CHARACTER);
        } else {
            append_utf8(shown, c);
        }
    }
    return shown;
}

PadFrame redraw_pad(std::string_view line, int width, int previous_rows) {
    if (width < 1) width = 1;
    PadFrame frame;
    if (previous_rows > 1) frame.bytes += "\x1b[" + std::to_string(previous_rows - 1) + "A";
    frame.bytes += "\r\x1b[J";
    frame.bytes += line;
    const LineEnd end = line_end(line, width);
    frame.rows = end.row + 1;
    if (end.row_full) {
        // Onto the next row now, so that where the cursor is does not depend
        // on how the terminal treats the last column.
        frame.bytes += "\r\n";
        ++frame.rows;
    }
    return frame;
}

#ifdef _WIN32

bool desk_pad_available() { return false; }

int run_desk_pad(Desktop&, const std::function<std::string()>&, std::mutex*, const PadTrayKeys&) {
    std::fputs("quillon-desk: the typing pad needs a POSIX terminal; give a SCRIPT instead\n", stderr);
    return 2;
}

#else

namespace {

// The terminal's width, asked at each redraw as the user may resize it.
int terminal_columns() {
    winsize size{};
    for (const int fd : {STDOUT_FILENO, STDIN_FILENO}) {
        if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    }
    return 80;
}

// Draws the window's text over the previous drawing, which spanned `rows`.
void show_line(Desktop& desktop, int& rows) {
    const PadFrame frame = redraw_pad(pad_line(current_vietnamese_mode(), desktop.foreground_text()),
                                      terminal_columns(), rows);
    std::fwrite(frame.bytes.data(), 1, frame.bytes.size(), stdout);
    std::fflush(stdout);
    rows = frame.rows;
}

void play(Desktop& desktop, const std::string& script) {
    auto steps = parse_desk_script(script);
    if (auto* parsed = std::get_if<std::vector<ScriptStep>>(&steps)) play_desk_script(desktop, *parsed);
}

}  // namespace

bool desk_pad_available() { return isatty(STDIN_FILENO) == 1; }

int run_desk_pad(Desktop& desktop, const std::function<std::string()>& toggle_language, std::mutex* desk_lock,
                 const PadTrayKeys& tray_keys) {
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) {
        std::fputs("quillon-desk: cannot use the terminal for the typing pad\n", stderr);
        return 2;
    }
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    std::printf("%s\n", pad_banner(toggle_language(), tray_keys.show_settings || tray_keys.quit).c_str());
    int rows = 1;
    show_line(desktop, rows);

    std::string pending_utf8;
    for (;;) {
        unsigned char byte = 0;
        if (read(STDIN_FILENO, &byte, 1) != 1) break;
        if (byte == 0x04 || byte == 0x03) break;  // Ctrl+D, Ctrl+C
        if (byte == 0x0F && tray_keys.show_settings) {  // Ctrl+O
            tray_keys.show_settings();
            continue;
        }
        if (byte == 0x11 && tray_keys.quit) {  // Ctrl+Q
            tray_keys.quit();
            break;
        }
        // Asked before taking the desktop: the settings may change between keys.
        const std::string toggle_script = byte == 0x00 ? hotkey_script(toggle_language()) : std::string();
        std::unique_lock<std::mutex> hold;
        if (desk_lock != nullptr) hold = std::unique_lock(*desk_lock);
        if (!pending_utf8.empty() || byte >= 0x80) {
            pending_utf8.push_back(static_cast<char>(byte));
            const unsigned char lead = static_cast<unsigned char>(pending_utf8[0]);
            const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (pending_utf8.size() < length) continue;
            desktop.type_text(pending_utf8);
            pending_utf8.clear();
        } else if (byte == 0x00) {
            play(desktop, toggle_script);
        } else if (byte == 0x7F || byte == 0x08) {
            desktop.tap(vk::back);
        } else if (byte == '\r' || byte == '\n') {
            desktop.tap(vk::enter);
        } else if (byte == '\t') {
            desktop.tap(vk::tab);
        } else if (byte == 0x1B) {
            // An arrow key arrives as ESC [ A..D; anything else counts as Esc.
            unsigned char next[2] = {0, 0};
            termios peek = raw;
            peek.c_cc[VMIN] = 0;
            peek.c_cc[VTIME] = 1;
            tcsetattr(STDIN_FILENO, TCSANOW, &peek);
            const auto got = read(STDIN_FILENO, next, 2);
            tcsetattr(STDIN_FILENO, TCSANOW, &raw);
            if (got == 2 && next[0] == '[' && next[1] >= 'A' && next[1] <= 'D') {
                static constexpr std::uint16_t ARROWS[] = {vk::up, vk::down, vk::right, vk::left};
                desktop.tap(ARROWS[next[1] - 'A']);
            } else {
                desktop.tap(vk::escape);
            }
        } else if (byte < 0x20) {
            // Other control keys: the letter with Ctrl held.
            desktop.key_down(vk::lcontrol);
            desktop.tap(static_cast<std::uint16_t>('A' + byte - 1));
            desktop.key_up(vk::lcontrol);
        } else {
            desktop.type_char(byte);
        }
        show_line(desktop, rows);
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::printf("\n");
    return 0;
}

#endif

}  // namespace quillon
