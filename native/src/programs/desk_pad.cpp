#include "programs/desk_pad.h"

#include <cstdio>
#include <string>
#include <variant>

#include "app/mode_listener.h"
#include "hook/keyboard_side.h"
#include "platform/input_codes.h"
#include "testing/standin/desktop.h"
#include "testing/standin/desktop_script.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <vector>
#endif

namespace quillon {

#ifdef _WIN32

bool desk_pad_available() { return false; }

int run_desk_pad(const DeskPadOptions&) {
    std::fputs("quillon-desk: the typing pad needs a POSIX terminal; give a SCRIPT instead\n", stderr);
    return 2;
}

void end_pad_drawing() {}

void print_above_pad(std::string_view text, std::FILE* without_pad) {
    std::fwrite(text.data(), 1, text.size(), without_pad);
    if (!text.ends_with('\n')) std::fputc('\n', without_pad);
    std::fflush(without_pad);
}

#else

namespace {

// The rest of a key that has begun (an escape sequence, a UTF-8 character)
// comes within this; after it, a lone ESC is the Esc key.
constexpr std::chrono::milliseconds KEY_REST_WAIT{50};

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The pad on the terminal, shared with print_above_pad. The mutex is taken
// after every other lock and none is taken while it is held.
struct PadTerminal {
    std::mutex mutex;
    bool drawn = false;
    bool ended = false;  // by the program's end: never drawn again
    int output = -1;
    // While the pad holds the terminal raw: its descriptor (else -1) and the
    // mode it had, which the program's end gives back.
    int raw_input = -1;
    termios saved{};
    std::vector<std::string> rows;  // as last drawn
};

PadTerminal& pad_terminal() {
    static PadTerminal terminal;
    return terminal;
}

// The bytes that clear the pad from the terminal, leaving the cursor where
// its first row was; the caller holds the mutex.
std::string clear_pad(const PadTerminal& terminal) { return redraw_pad({}, static_cast<int>(terminal.rows.size())); }

// What wakes the pad besides a key: a pipe the pad polls, written by the
// resize signal's handler (hence the plain atomics), by the keyboard side's
// mode listener and by the desktop's change listener. Made once and kept,
// so that a late signal never writes to a descriptor closed and reused.
std::atomic<int> wake_fd{-1};
std::atomic<bool> resized{false};

// The read end, or -1 when no pipe could be made.
int wake_pipe() {
    static const int read_end = [] {
        int ends[2];
        if (pipe(ends) != 0) return -1;
        for (const int end : ends) {
            fcntl(end, F_SETFL, O_NONBLOCK);
            fcntl(end, F_SETFD, FD_CLOEXEC);
        }
        wake_fd.store(ends[1]);
        return ends[0];
    }();
    return read_end;
}

void wake_pad() {
    const int fd = wake_fd.load();
    if (fd < 0) return;
    const char byte = 1;
    // A full pipe already holds a wake-up.
    (void)!::write(fd, &byte, 1);
}

void on_resize(int) {
    const int saved = errno;
    resized.store(true);
    wake_pad();
    errno = saved;
}

void drain(int fd) {
    char bytes[64];
    while (::read(fd, bytes, sizeof bytes) > 0) {
    }
}

PadSize terminal_size(const DeskPadOptions& options) {
    winsize size{};
    for (const int fd : {options.output, options.input}) {
        if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
            return {size.ws_col, size.ws_row};
        }
    }
    return {};
}

void play(Desktop& desktop, const std::string& script) {
    auto steps = parse_desk_script(script);
    if (auto* parsed = std::get_if<std::vector<ScriptStep>>(&steps)) play_desk_script(desktop, *parsed);
}

// Types a key that goes to the window; `hotkey` is the script of the
// language hotkey, for Ctrl+Space.
void type_key(Desktop& desktop, const PadKey& key, const std::string& hotkey) {
    switch (key.kind) {
        case PadKey::Kind::character: desktop.type_char(key.character); return;
        case PadKey::Kind::enter: desktop.tap(vk::enter); return;
        case PadKey::Kind::tab: desktop.tap(vk::tab); return;
        case PadKey::Kind::backspace: desktop.tap(vk::back); return;
        case PadKey::Kind::escape: desktop.tap(vk::escape); return;
        case PadKey::Kind::ctrl_space: play(desktop, hotkey); return;
        case PadKey::Kind::ctrl_letter:
            desktop.key_down(vk::lcontrol);
            desktop.tap(static_cast<std::uint16_t>(key.character));
            desktop.key_up(vk::lcontrol);
            return;
        case PadKey::Kind::other: return;
    }
}

class Pad {
public:
    explicit Pad(const DeskPadOptions& options) : options_(options) {}

    int run() {
        if (!take_terminal()) return 2;
        const bool quitting = read_keys();
        give_terminal_back();
        if (quitting && options_.quit) options_.quit();
        return 0;
    }

private:
    enum class Step { go_on, show_settings, quit };

    std::unique_lock<std::mutex> hold_desktop() {
        return options_.desk_lock != nullptr ? std::unique_lock(*options_.desk_lock) : std::unique_lock<std::mutex>();
    }

    std::string toggle_language() const {
        return options_.toggle_language ? options_.toggle_language() : default_toggle_language();
    }

    std::string banner() const {
        return pad_banner(toggle_language(), {options_.show_settings != nullptr, options_.quit != nullptr});
    }

    bool take_terminal() {
        termios saved{};
        if (tcgetattr(options_.input, &saved) != 0) {
            std::fputs("quillon: cannot use the terminal for the typing pad\n", stderr);
            return false;
        }
        wake_read_ = wake_pipe();
        if (wake_read_ < 0) {
            std::fputs("quillon: cannot start the typing pad\n", stderr);
            return false;
        }
        drain(wake_read_);
        resized.store(false);

        struct sigaction resize {};
        resize.sa_handler = on_resize;
        resize.sa_flags = SA_RESTART;
        sigemptyset(&resize.sa_mask);
        sigaction(SIGWINCH, &resize, &saved_resize_);
        // The program may block signals in its other threads; this one hears resizes.
        sigset_t resize_only;
        sigemptyset(&resize_only);
        sigaddset(&resize_only, SIGWINCH);
        pthread_sigmask(SIG_UNBLOCK, &resize_only, nullptr);

        set_mode_listener(wake_pad);
        {
            auto hold = hold_desktop();
            options_.desktop->set_change_listener(wake_pad);
        }
        const std::vector<std::string> rows = current_rows();
        banner_drawn_ = banner();
        const std::string first_drawing = banner_bytes(banner_drawn_) + redraw_pad(rows, 1);
        termios raw = saved;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
        raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        PadTerminal& terminal = pad_terminal();
        // Made raw under the lock, so that the program's end, whenever it
        // comes, finds the mode to give back.
        std::lock_guard hold(terminal.mutex);
        tcsetattr(options_.input, TCSANOW, &raw);
        terminal.raw_input = options_.input;
        terminal.saved = saved;
        write_all(options_.output, first_drawing);
        terminal.output = options_.output;
        terminal.rows = rows;
        terminal.drawn = true;
        terminal.ended = false;
        return true;
    }

    void give_terminal_back() {
        {
            auto hold = hold_desktop();
            options_.desktop->set_change_listener(nullptr);
        }
        set_mode_listener(nullptr);
        sigaction(SIGWINCH, &saved_resize_, nullptr);
        end_pad_drawing();
    }

    // Reads and types keys until one quits or the terminal closes; true for
    // a key that quits.
    bool read_keys() {
        std::string pending;
        // When the rest of a key begun in `pending` is due; pending empty: none.
        std::chrono::steady_clock::time_point rest_due{};
        for (;;) {
            int timeout = -1;
            if (!pending.empty()) {
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(rest_due - std::chrono::steady_clock::now());
                timeout = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
            }
            pollfd ready[2] = {{options_.input, POLLIN, 0}, {wake_read_, POLLIN, 0}};
            const int polled = poll(ready, 2, timeout);
            if (polled < 0 && errno != EINTR) return false;
            if (polled > 0 && (ready[1].revents & POLLIN) != 0) drain(wake_read_);
            if (polled > 0 && (ready[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                char bytes[256];
                const ssize_t got = ::read(options_.input, bytes, sizeof bytes);
                if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) return false;
                if (got > 0) pending.append(bytes, static_cast<std::size_t>(got));
            }
            const bool was_pending = !pending.empty() && rest_due != std::chrono::steady_clock::time_point{};
            const bool no_more_soon = was_pending && std::chrono::steady_clock::now() >= rest_due;
            const PadKeyReading reading = read_pad_keys(pending, no_more_soon);
            pending.erase(0, reading.used);
            if (pending.empty()) {
                rest_due = {};
            } else if (rest_due == std::chrono::steady_clock::time_point{}) {
                rest_due = std::chrono::steady_clock::now() + KEY_REST_WAIT;
            }
            for (const PadKey& key : reading.keys) {
                const Step step = act(key);
                if (step == Step::quit) return true;
                if (step == Step::show_settings) show_settings();
            }
            show(resized.exchange(false));
        }
    }

    Step act(const PadKey& key) {
        if (key.kind == PadKey::Kind::ctrl_letter) {
            const char32_t letter = key.character;
            if (letter == U'C' || letter == U'D' || (letter == U'Q' && options_.quit)) return Step::quit;
            if (letter == U'O' && options_.show_settings) return Step::show_settings;
        }
        if (key.kind == PadKey::Kind::other) {
            note_ = key.name + " ignored: the caret stays at the end of the text";
            return Step::go_on;
        }
        note_.clear();
        // Asked before taking the desktop: the settings may change between keys.
        const std::string hotkey =
            key.kind == PadKey::Kind::ctrl_space ? hotkey_script(toggle_language()) : std::string();
        auto hold = hold_desktop();
        type_key(*options_.desktop, key, hotkey);
        return Step::go_on;
    }

    void show_settings() {
        PadTerminal& terminal = pad_terminal();
        {
            std::lock_guard hold(terminal.mutex);
            write_all(options_.output, clear_pad(terminal));
            terminal.rows.clear();
            terminal.drawn = false;
        }
        options_.show_settings();
        std::fflush(stdout);
        const std::vector<std::string> rows = current_rows();
        std::lock_guard hold(terminal.mutex);
        if (terminal.ended) return;
        write_all(options_.output, redraw_pad(rows, 1));
        terminal.rows = rows;
        terminal.drawn = true;
    }

    std::vector<std::string> current_rows() {
        PadShown shown;
        {
            auto hold = hold_desktop();
            shown.vietnamese = keys_type_vietnamese();
            shown.text = options_.desktop->foreground_text();
        }
        shown.note = note_;
        return pad_rows(shown, terminal_size(options_));
    }

    // Draws the pad again when what it shows changed, or whole after a
    // resize. A banner that no longer names the configured hotkey (the page
    // changed it) is printed again just above the pad.
    void show(bool repaint) {
        const std::vector<std::string> rows = current_rows();
        const std::string banner_now = banner();
        PadTerminal& terminal = pad_terminal();
        std::lock_guard hold(terminal.mutex);
        // The program's end has taken the terminal back.
        if (!terminal.drawn) return;
        if (repaint) {
            write_all(options_.output, repaint_pad(banner_now, rows));
        } else if (banner_now != banner_drawn_) {
            write_all(options_.output, clear_pad(terminal) + banner_bytes(banner_now) + redraw_pad(rows, 1));
        } else if (rows != terminal.rows) {
            write_all(options_.output, redraw_pad(rows, static_cast<int>(terminal.rows.size())));
        }
        banner_drawn_ = banner_now;
        terminal.rows = rows;
    }

    const DeskPadOptions& options_;
    struct sigaction saved_resize_ {};
    int wake_read_ = -1;
    std::string note_;
    std::string banner_drawn_;  // as last printed: the hotkey it names may change
};

}  // namespace

bool desk_pad_available() { return isatty(STDIN_FILENO) == 1; }

int run_desk_pad(const DeskPadOptions& options) { return Pad(options).run(); }

void end_pad_drawing() {
    PadTerminal& terminal = pad_terminal();
    std::lock_guard hold(terminal.mutex);
    terminal.ended = true;
    if (terminal.drawn) {
        write_all(terminal.output, "\r\n");
        terminal.drawn = false;
        terminal.rows.clear();
    }
    if (terminal.raw_input >= 0) {
        tcsetattr(terminal.raw_input, TCSANOW, &terminal.saved);
        terminal.raw_input = -1;
    }
}

void print_above_pad(std::string_view text, std::FILE* without_pad) {
    std::string line(text);
    if (line.ends_with('\n')) line.pop_back();
    PadTerminal& terminal = pad_terminal();
    std::lock_guard hold(terminal.mutex);
    if (!terminal.drawn) {
        std::fputs((line + "\n").c_str(), without_pad);
        std::fflush(without_pad);
        return;
    }
    write_all(terminal.output, clear_pad(terminal) + banner_bytes(line) + redraw_pad(terminal.rows, 1));
}

#endif

}  // namespace quillon
