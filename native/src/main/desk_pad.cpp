#include "main/desk_pad.h"

#include <cstdio>
#include <string>
#include <variant>

#include "platform/input_codes.h"
#include "platform/standin/desktop.h"
#include "platform/standin/desktop_script.h"
#include "platform/windows_input/keyboard_side.h"

#ifndef _WIN32
#include <termios.h>
#include <unistd.h>
#endif

namespace quillon {

std::string hotkey_script(const std::string& toggle_language) {
    switch (parse_hotkey_mode(toggle_language)) {
        case HotkeyMode::CtrlSpace: return "{Ctrl+Space}";
        case HotkeyMode::AltShift: return "{Alt+Shift}";
        case HotkeyMode::CtrlShift: return "{Ctrl+Shift}";
    }
    // Reached only when parse_hotkey_mode gives a value outside the three cases; Ctrl+Shift is
    // then used.
    return "{Ctrl+Shift}";
}

#ifdef _WIN32

bool desk_pad_available() { return false; }

int run_desk_pad(Desktop&, const std::string&, std::mutex*) {
    std::fputs("quillon-desk: the typing pad needs a POSIX terminal; give a SCRIPT instead\n", stderr);
    return 2;
}

#else

namespace {

void show_line(Desktop& desktop) {
    std::string shown;
    for (char c : desktop.foreground_text()) {
        if (c == '\n') {
            shown += " \xE2\x8F\x8E ";  // a return symbol: the pad keeps to one line
        } else if (c == '\t') {
            shown += "    ";
        } else {
            shown += c;
        }
    }
    // The carriage return and the erase-to-end-of-line sequence redraw the same terminal line in
    // place, showing the plain Vietnamese mode first.
    std::printf("\r\x1b[K[%s] %s", current_vietnamese_mode() ? "VI" : "EN", shown.c_str());
    std::fflush(stdout);
}

void play(Desktop& desktop, const std::string& script) {
    auto steps = parse_desk_script(script);
    // A script that fails to parse plays nothing.
    if (auto* parsed = std::get_if<std::vector<ScriptStep>>(&steps)) play_desk_script(desktop, *parsed);
}

}  // namespace

bool desk_pad_available() { return isatty(STDIN_FILENO) == 1; }

int run_desk_pad(Desktop& desktop, const std::string& toggle_script, std::mutex* desk_lock) {
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) {
        std::fputs("quillon-desk: cannot use the terminal for the typing pad\n", stderr);
        return 2;
    }
    termios raw = saved;
    // With ICANON cleared, bytes arrive one by one; with ECHO cleared, the terminal does not print
    // them; with ISIG cleared, Ctrl+C arrives as byte 0x03 and not as a signal. Clearing IXON and
    // ICRNL passes Ctrl+S and Ctrl+Q through and keeps Enter as '\r'.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    std::printf("Typing pad: type as in any editor; Ctrl+Space toggles the language "
                "(the configured hotkey), Ctrl+D ends.\n");
    show_line(desktop);

    std::string pending_utf8;
    for (;;) {
        unsigned char byte = 0;
        if (read(STDIN_FILENO, &byte, 1) != 1) break;
        if (byte == 0x04 || byte == 0x03) break;  // Ctrl+D, Ctrl+C
        std::unique_lock<std::mutex> hold;
        if (desk_lock != nullptr) hold = std::unique_lock(*desk_lock);
        if (!pending_utf8.empty() || byte >= 0x80) {
            pending_utf8.push_back(static_cast<char>(byte));
            const unsigned char lead = static_cast<unsigned char>(pending_utf8[0]);
            // The length comes from the lead byte. For example, 0xC3 gives 2, so that byte waits
            // until the next one completes it; a lead below 0xC0 counts as length 1.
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
            // Reads the two bytes after ESC with a timeout of a tenth of a second, which may give
            // nothing; blocking reads are restored right after.
            termios peek = raw;
            peek.c_cc[VMIN] = 0;
            peek.c_cc[VTIME] = 1;
            tcsetattr(STDIN_FILENO, TCSANOW, &peek);
            const auto got = read(STDIN_FILENO, next, 2);
            tcsetattr(STDIN_FILENO, TCSANOW, &raw);
            if (got == 2 && next[0] == '[' && next[1] >= 'A' && next[1] <= 'D') {
                static constexpr std::uint16_t ARROWS[] = {vk::up, vk::down, vk::right, vk::left};
                // Indexed by the final letter: 'C' - 'A' = 2, the right arrow.
                desktop.tap(ARROWS[next[1] - 'A']);
            } else {
                desktop.tap(vk::escape);
            }
        } else if (byte < 0x20) {
            // Other control keys: the letter with Ctrl held.
            desktop.key_down(vk::lcontrol);
            // A control byte is the letter's place in the alphabet: 0x01 gives 'A' and 0x1A gives
            // 'Z'.
            desktop.tap(static_cast<std::uint16_t>('A' + byte - 1));
            desktop.key_up(vk::lcontrol);
        } else {
            desktop.type_char(byte);
        }
        show_line(desktop);
    }
    // Runs on every way out of the loop, including a failed read.
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::printf("\n");
    return 0;
}

#endif

}  // namespace quillon
