#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "programs/desk_pad.h"
#include "programs/desk_pad_keys.h"
#include "programs/desk_pad_view.h"
#include "settings/settings.h"
#include "text/utf.h"

#ifndef _WIN32
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "support/keyboard_fixture.h"
#endif

namespace quillon {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The marks the test's text combines letters with: they take no column.
bool is_combining(char32_t c) { return c >= 0x300 && c < 0x370; }

// A terminal as the pad meets it, `width` columns by `height` rows: text
// wraps at the right margin (the cursor waiting there until the next
// character), a line feed on the last row scrolls the top row into the
// scrollback, combining marks join the cell before them, and it understands
// the few controls the pad sends. A resize keeps the rows as they are, cut or
// padded, as a terminal that does not reflow its lines does. Erasing the
// whole screen (CSI 2J, or CSI J from the top left corner) first scrolls its
// rows into the scrollback, as tmux does.
class Terminal {
public:
    Terminal(int width, int height) : width_(width), height_(height), screen_(height, blank_row()) {}

    void write(std::string_view bytes) {
        for (std::size_t pos = 0; pos < bytes.size();) {
            if (bytes[pos] == '\x1b') {
                pos = control(bytes, pos + 1);
                continue;
            }
            const char32_t c = next_utf8(bytes, pos);
            if (c == U'\r') {
                column_ = 0;
                at_margin_ = false;
            } else if (c == U'\n') {
                line_feed();
                at_margin_ = false;
            } else if (is_combining(c)) {
                append_utf8(screen_[last_row_][last_column_], c);
            } else {
                put(c);
            }
        }
    }

    void resize(int width, int height) {
        for (auto& row : screen_) row.resize(width);
        while (static_cast<int>(screen_.size()) > height) {
            // The rows below the cursor go first, then the top ones scroll away.
            if (static_cast<int>(screen_.size()) - 1 > row_) {
                screen_.pop_back();
            } else {
                scrollback_.push_back(text_of(screen_.front()));
                screen_.erase(screen_.begin());
                --row_;
            }
        }
        while (static_cast<int>(screen_.size()) < height) screen_.push_back(std::vector<std::string>(width));
        width_ = width;
        height_ = height;
        column_ = std::min(column_, width - 1);
        at_margin_ = false;
    }

    // The screen's rows from the top, without trailing blanks or empty rows.
    std::vector<std::string> rows() const {
        std::vector<std::string> shown;
        for (const auto& cells : screen_) shown.push_back(text_of(cells));
        while (!shown.empty() && shown.back().empty()) shown.pop_back();
        return shown;
    }

    // The rows scrolled away, then the screen's.
    std::vector<std::string> history() const {
        std::vector<std::string> all = scrollback_;
        for (const std::string& row : rows()) all.push_back(row);
        return all;
    }

    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }
    std::string row(int index) const { return text_of(screen_.at(index)); }

private:
    std::vector<std::string> blank_row() const { return std::vector<std::string>(width_); }

    static std::string text_of(const std::vector<std::string>& cells) {
        std::string text;
        for (const auto& c : cells) text += c.empty() ? " " : c;
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    void line_feed() {
        if (row_ < height_ - 1) {
            ++row_;
            return;
        }
        scrollback_.push_back(text_of(screen_.front()));
        screen_.erase(screen_.begin());
        screen_.push_back(blank_row());
    }

    void put(char32_t c) {
        if (at_margin_) {
            line_feed();
            column_ = 0;
            at_margin_ = false;
        }
        std::string& target = screen_[row_][column_];
        target.clear();
        append_utf8(target, c);
        last_row_ = row_;
        last_column_ = column_;
        if (column_ == width_ - 1) {
            at_margin_ = true;
        } else {
            ++column_;
        }
    }

    void erase_row_from(int row, int column) {
        for (int c = column; c < width_; ++c) screen_[row][c].clear();
    }

    // CSI n A (up), CSI H (home), CSI J and CSI 2J (erase below, erase all),
    // CSI K (erase the rest of the row).
    std::size_t control(std::string_view bytes, std::size_t pos) {
        EXPECT_EQ(bytes.at(pos), '[');
        int count = 0;
        for (++pos; bytes.at(pos) >= '0' && bytes.at(pos) <= '9'; ++pos) count = count * 10 + (bytes[pos] - '0');
        const char command = bytes.at(pos);
        at_margin_ = false;
        if (command == 'A') {
            row_ = std::max(0, row_ - std::max(count, 1));
        } else if (command == 'H') {
            row_ = 0;
            column_ = 0;
        } else if (command == 'J' && (count == 2 || (row_ == 0 && column_ == 0))) {
            for (const std::string& row : rows()) scrollback_.push_back(row);
            for (int row = 0; row < height_; ++row) erase_row_from(row, 0);
        } else if (command == 'J' || command == 'K') {
            erase_row_from(row_, column_);
            if (command == 'J') {
                for (int row = row_ + 1; row < height_; ++row) erase_row_from(row, 0);
            }
        } else {
            ADD_FAILURE() << "unexpected control " << command;
        }
        return pos + 1;
    }

    int width_;
    int height_;
    std::vector<std::vector<std::string>> screen_;
    std::vector<std::string> scrollback_;
    int row_ = 0;
    int column_ = 0;
    bool at_margin_ = false;
    int last_row_ = 0;
    int last_column_ = 0;
};

// `text` cut into rows of `width` characters (combining marks take no
// column), without trailing blanks, as `Terminal::rows` gives them.
std::vector<std::string> wrapped(std::string_view text, int width) {
    std::vector<std::string> rows(1);
    int column = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = next_utf8(text, pos);
        if (c == U'\n') {
            rows.emplace_back();
            column = 0;
            continue;
        }
        const bool combining = is_combining(c);
        if (!combining && column == width) {
            rows.emplace_back();
            column = 0;
        }
        append_utf8(rows.back(), c);
        if (!combining) ++column;
    }
    for (auto& row : rows) row.erase(row.find_last_not_of(' ') + 1);
    return rows;
}

// Rows as a screen shows them: without trailing blanks, nor empty rows at the end.
std::vector<std::string> without_trailing_empty(std::vector<std::string> rows) {
    for (auto& row : rows) row.erase(row.find_last_not_of(' ') + 1);
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<std::string> last_rows(const std::vector<std::string>& rows, std::size_t count) {
    return {rows.end() - static_cast<std::ptrdiff_t>(std::min(count, rows.size())), rows.end()};
}

// ---- Keys ----

PadKey character(char32_t c) { return {PadKey::Kind::character, c, {}}; }
PadKey plain(PadKey::Kind kind) { return {kind, 0, {}}; }
PadKey ctrl(char letter) { return {PadKey::Kind::ctrl_letter, static_cast<char32_t>(letter), {}}; }
PadKey other(std::string name) { return {PadKey::Kind::other, 0, std::move(name)}; }

// Each byte a terminal sends becomes a key, or part of one: nothing after an
// Esc is lost, whether it came with the Esc (Alt+letter) or after the wait.
TEST(PadKeys, ReadsEveryKeyWithoutLosingAByte) {
    const PadKey ESC = plain(PadKey::Kind::escape);
    struct Case {
        std::string_view bytes;
        bool no_more_soon;
        std::vector<PadKey> keys;
        std::size_t used;
    };
    const Case CASES[] = {
        {"ab", false, {character('a'), character('b')}, 2},
        {"\r\n\t\x7f\x08",
         false,
         {plain(PadKey::Kind::enter), plain(PadKey::Kind::enter), plain(PadKey::Kind::tab),
          plain(PadKey::Kind::backspace), plain(PadKey::Kind::backspace)},
         5},
        {std::string_view("\0\x03\x04\x0f\x11", 5),
         false,
         {plain(PadKey::Kind::ctrl_space), ctrl('C'), ctrl('D'), ctrl('O'), ctrl('Q')},
         5},
        {"\x1c", false, {other("Ctrl+\\")}, 1},
        // Esc: alone it waits for what may follow, then is Esc.
        {"\x1b", false, {}, 0},
        {"\x1b", true, {ESC}, 1},
        // Alt+letter: Esc, then the letter.
        {"\x1bx", false, {ESC, character('x')}, 2},
        {"\x1b\x1b", false, {ESC}, 1},
        {"\x1b\x1b", true, {ESC, ESC}, 2},
        // Keys with no character, in both forms terminals send them.
        {"\x1b[A\x1b[B\x1b[C\x1b[D", false, {other("Up"), other("Down"), other("Right"), other("Left")}, 12},
        {"\x1bOD\x1bOH\x1bOP", false, {other("Left"), other("Home"), other("F1")}, 9},
        {"\x1b[1;5C\x1b[3~\x1b[6~\x1b[15~\x1b[24~",
         false,
         {other("Right"), other("Delete"), other("Page Down"), other("F5"), other("F12")},
         24},
        {"\x1b[99x", false, {other("that key")}, 5},
        // A cut sequence waits for its rest, and is read as it is when none came.
        {"a\x1b[1;", false, {character('a')}, 1},
        {"\x1b[1;", true, {ESC, character('['), character('1'), character(';')}, 4},
        {"\x1bO", true, {ESC, character('O')}, 2},
        // Not a sequence after all: Esc and the bytes as keys of their own.
        {"\x1b[\x01z", false, {ESC, character('['), ctrl('A'), character('z')}, 4},
        // UTF-8, whole or cut, and bytes that are none.
        {"\xC3\xA9\xE1\xBB\x87", false, {character(U'é'), character(U'ệ')}, 5},
        {"\xE1\xBB", false, {}, 0},
        {"\xE1\xBB", true, {character(REPLACEMENT_CHARACTER), character(REPLACEMENT_CHARACTER)}, 2},
        {"\xFF"
         "a\xC3"
         "b",
         false,
         {character(REPLACEMENT_CHARACTER), character('a'), character(REPLACEMENT_CHARACTER), character('b')},
         4},
    };
    for (const Case& c : CASES) {
        const PadKeyReading reading = read_pad_keys(c.bytes, c.no_more_soon);
        EXPECT_EQ(reading.keys, c.keys) << ::testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(reading.used, c.used) << ::testing::PrintToString(std::string(c.bytes));
    }
}

// ---- What the pad draws ----

TEST(PadView, CutsRowsAtLineBreaksAndTheMargin) {
    struct Case {
        std::string_view text;
        PadSize size;
        std::vector<std::string> rows;
    };
    const Case CASES[] = {
        {"", {20, 5}, {"[VI]", ""}},
        {"ab\ncd", {20, 5}, {"[VI]", "ab", "cd"}},
        {"ab\n", {20, 5}, {"[VI]", "ab", ""}},
        {"abcdef", {4, 5}, {"[VI]", "abcd", "ef"}},
        // A full last row: the cursor goes to an empty row below.
        {"abcd", {4, 5}, {"[VI]", "abcd", ""}},
        // Display columns, not bytes: combining marks take none, wide characters two.
        {"Tie\xCC\x82\xCC\x81ng", {4, 5}, {"[VI]", "Tie\xCC\x82\xCC\x81n", "g"}},
        {"abc\xE4\xB8\xAD", {4, 5}, {"[VI]", "abc", "\xE4\xB8\xAD"}},
        {"\xE4\xB8\xAD", {1, 5}, {"[", "\xEF\xBF\xBD", ""}},
        // Controls never reach the terminal.
        {"a\tb\x1b[2J\x7f\xC2\x85", {40, 5}, {"[VI]", "a    b^[[2J^?\xEF\xBF\xBD"}},
        // Taller than the terminal: the last rows that fit under the status row.
        {"1\n2\n3\n4\n5\n6", {20, 4}, {"[VI]", "4", "5", "6"}},
        {"1\n2\n3\n4\n5\n6", {20, 1}, {"6"}},
    };
    for (const Case& c : CASES) {
        EXPECT_EQ(pad_rows({true, {}, std::string(c.text)}, c.size), c.rows)
            << ::testing::PrintToString(std::string(c.text)) << " on " << c.size.columns << "x" << c.size.rows;
    }
    // The status row: the mark of the mode, and a note cut to the width.
    EXPECT_THAT(pad_rows({false, "Left ignored", "x"}, {80, 5}), ElementsAre("[EN]  Left ignored", "x"));
    EXPECT_THAT(pad_rows({false, "Left ignored", "x"}, {10, 5}), ElementsAre("[EN]  Left", "x"));
}

// Typing a long text with line breaks on a small terminal, key by key, and
// erasing part of it again: after each redraw the screen shows the pad once,
// in place below the banner, and the cursor stands right after the text;
// however tall the text grows, nothing of it goes into the scrollback.
TEST(PadView, RedrawsInPlaceHoweverTallTheText) {
    const std::u32string text = utf8_to_u32(
        "Tiếng Việt rất đẹp,\nxin chào các bạn!\n\nTie\xCC\x82\xCC\x81ng Vie\xCC\x82\xCC\xA3t\n"
        "một hai ba bốn năm sáu bảy tám chín mười\nhết.");
    for (const PadSize size : {PadSize{7, 4}, PadSize{10, 6}, PadSize{13, 3}, PadSize{80, 24}, PadSize{5, 1}}) {
        Terminal terminal(size.columns, size.rows);
        terminal.write("banner\r\n");
        std::vector<std::string> drawn = {""};
        std::vector<std::size_t> lengths;
        for (std::size_t n = 0; n <= text.size(); ++n) lengths.push_back(n);
        for (std::size_t n = text.size(); n-- > 12;) lengths.push_back(n);
        for (const std::size_t length : lengths) {
            const std::vector<std::string> rows = pad_rows({true, {}, u32_to_utf8(text.substr(0, length))}, size);
            terminal.write(redraw_pad(rows, static_cast<int>(drawn.size())));
            drawn = rows;
            const std::string where = std::to_string(size.columns) + "x" + std::to_string(size.rows) + ", " +
                                      std::to_string(length) + " characters";
            ASSERT_LE(static_cast<int>(rows.size()), size.rows) << where;
            // Everything ever shown: the banner (perhaps scrolled away) and the pad, once.
            ASSERT_EQ(terminal.history(), without_trailing_empty(joined(wrapped("banner", size.columns), rows)))
                << where;
            // The cursor on the pad's last row, the pad above it.
            const int top = terminal.cursor_row() - static_cast<int>(rows.size()) + 1;
            ASSERT_GE(top, 0) << where;
            std::vector<std::string> pad_on_screen;
            for (int row = top; row <= terminal.cursor_row(); ++row) pad_on_screen.push_back(terminal.row(row));
            EXPECT_EQ(without_trailing_empty(pad_on_screen), without_trailing_empty(rows)) << where;
            EXPECT_EQ(terminal.cursor_column(),
                      static_cast<int>(count_scalar_values(rows.back())) -
                          static_cast<int>(std::ranges::count_if(utf8_to_u32(rows.back()), is_combining)))
                << where;
        }
    }
}

// After a resize the pad clears the screen and draws the banner and itself
// from the top, at the new size.
TEST(PadView, RepaintsFromTheTopAfterAResize) {
    Terminal terminal(30, 8);
    const std::string banner = "first banner line\nsecond";
    const PadShown shown{true, {}, "one two three four five six seven\neight"};
    terminal.write(banner_bytes(banner) + redraw_pad(pad_rows(shown, {30, 8}), 1));
    terminal.resize(12, 6);
    const std::vector<std::string> rows = pad_rows(shown, {12, 6});
    terminal.write(repaint_pad(banner, rows));
    EXPECT_EQ(terminal.rows(),
              without_trailing_empty(last_rows(joined(joined(wrapped("first banner line", 12), {"second"}), rows), 6)));
}

// The banner names the hotkey the settings configure and which key plays it,
// and the keys that show the settings and quit, when the program offers them.
TEST(PadView, BannerNamesTheKeys) {
    const std::string desk = pad_banner(default_settings().hotkey.toggleLanguage, {});
    EXPECT_THAT(desk, HasSubstr("Language hotkey: Ctrl+Shift (a terminal cannot send it: Ctrl+Space plays it)."));
    EXPECT_THAT(desk, HasSubstr("Enter starts a new line"));
    EXPECT_THAT(desk, HasSubstr("arrow\nkeys are ignored"));
    EXPECT_THAT(desk, HasSubstr("Ctrl+C or Ctrl+D quits."));
    EXPECT_THAT(desk, Not(HasSubstr("Ctrl+O")));
    EXPECT_THAT(desk, Not(HasSubstr("Ctrl+Q")));
    EXPECT_THAT(pad_banner("Alt+Shift", {}), HasSubstr("Language hotkey: Alt+Shift (a terminal cannot send it"));
    EXPECT_THAT(pad_banner("Ctrl+Space", {}), HasSubstr("Language hotkey: Ctrl+Space.\n"));

    const std::string program = pad_banner("Ctrl+Shift", {.settings = true, .quit = true});
    EXPECT_THAT(program, HasSubstr("Ctrl+O shows the settings window again (\"Cấu hình\")."));
    EXPECT_THAT(program, HasSubstr("Ctrl+Q quits (\"Thoát\"); so do Ctrl+C and Ctrl+D."));
    for (const std::string& banner : {desk, program}) {
        std::size_t start = 0;
        while (start < banner.size()) {
            const std::size_t end = std::min(banner.find('\n', start), banner.size());
            EXPECT_LE(count_scalar_values(banner.substr(start, end - start)), 80u) << banner.substr(start, end - start);
            start = end + 1;
        }
    }
    EXPECT_EQ(hotkey_script("Alt+Shift"), "{Alt+Shift}");
}

#ifndef _WIN32

// Reads a terminal's output into a Terminal until the screen shows what is wanted.
class TerminalReader {
public:
    TerminalReader(int fd, int width, int height) : screen(width, height), fd_(fd) {}

    // Reads what comes within a tenth of a second; false once the terminal is closed.
    bool read_some() {
        pollfd ready{fd_, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) return true;
        char chunk[4096];
        const ssize_t got = ::read(fd_, chunk, sizeof chunk);
        if (got <= 0) return false;
        output.append(chunk, static_cast<std::size_t>(got));
        // Whole characters and sequences only: the rest waits for its end.
        std::size_t whole = output.size();
        const std::size_t escape = output.rfind('\x1b');
        if (escape != std::string::npos && escape >= fed_ && !ends_sequence(escape)) whole = escape;
        whole = fed_ + utf8_whole_up_to(std::string_view(output).substr(fed_, whole - fed_));
        screen.write(std::string_view(output).substr(fed_, whole - fed_));
        fed_ = whole;
        return true;
    }

    // Reads until `shown` holds for the screen's rows, for a minute at most.
    bool until(const std::function<bool(const std::vector<std::string>&)>& shown) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!shown(screen.rows())) {
            if (std::chrono::steady_clock::now() > deadline || !read_some()) return false;
        }
        return true;
    }

    bool until_rows_end_with(const std::vector<std::string>& rows) {
        return until([&](const std::vector<std::string>& screen_rows) {
            return screen_rows.size() >= rows.size() && last_rows(screen_rows, rows.size()) == rows;
        });
    }

    std::string output;
    Terminal screen;

private:
    bool ends_sequence(std::size_t escape) const {
        for (std::size_t pos = escape + 2; pos < output.size(); ++pos) {
            if (output[pos] >= 0x40 && output[pos] <= 0x7E) return true;
        }
        return false;
    }

    static std::size_t utf8_whole_up_to(std::string_view bytes) {
        std::size_t end = bytes.size();
        for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
            const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
            if ((byte & 0xC0) == 0x80) continue;
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            if (length > back) end = bytes.size() - back;
            break;
        }
        return end;
    }

    int fd_;
    std::size_t fed_ = 0;
};

std::string screen_text(const std::vector<std::string>& rows) { return ::testing::PrintToString(rows); }

#ifdef QUILLON_DESK

// quillon-desk started on a terminal of its own, `width` by `height`.
class PadOnTerminal {
public:
    PadOnTerminal(int width, int height) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(width);
        size.ws_row = static_cast<unsigned short>(height);
        pid_ = forkpty(&terminal_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            execl(QUILLON_DESK, QUILLON_DESK, static_cast<char*>(nullptr));
            _exit(127);
        }
        reader_.emplace(terminal_, width, height);
    }
    ~PadOnTerminal() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (terminal_ >= 0) close(terminal_);
    }

    bool started() const { return pid_ > 0; }

    void type(std::string_view keys) {
        ASSERT_EQ(::write(terminal_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // The terminal takes the new size, and the pad hears of it.
    void resize(int width, int height) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(width);
        size.ws_row = static_cast<unsigned short>(height);
        reader_->screen.resize(width, height);
        ASSERT_EQ(ioctl(terminal_, TIOCSWINSZ, &size), 0);
    }

    TerminalReader& reader() { return *reader_; }
    const std::vector<std::string> rows() const { return reader_->screen.rows(); }

    void send(int signal) { ASSERT_EQ(kill(pid_, signal), 0); }

    // Whether the terminal is in its usual line mode with echo, as a shell
    // wants it, rather than raw as under the pad.
    bool in_line_mode() const {
        termios mode{};
        if (tcgetattr(terminal_, &mode) != 0) return false;
        return (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & ECHO) != 0;
    }

    // The pad's exit status once it has ended, or -1 when it does not within a minute.
    int wait_for_end() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < deadline) {
            reader_->read_some();  // so that the pad never waits on a full terminal
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        return -1;
    }

private:
    int terminal_ = -1;
    pid_t pid_ = -1;
    std::optional<TerminalReader> reader_;
};

// Enter starts a new line in the window, and the pad shows it as one; the
// banner stays above.
TEST(DeskPadOnTerminal, EnterStartsANewLine) {
    PadOnTerminal pad(40, 24);
    ASSERT_TRUE(pad.started());
    ASSERT_TRUE(pad.reader().until_rows_end_with({"[VI]"})) << screen_text(pad.rows());
    pad.type("Xin chaof\rTooi ddi hocj\r\rHet");
    ASSERT_TRUE(pad.reader().until_rows_end_with({"[VI]", "Xin chào", "Tôi đi học", "", "Het"}))
        << screen_text(pad.rows());
    const std::string banner = pad_banner(default_settings().hotkey.toggleLanguage, {});
    EXPECT_EQ(pad.rows(), joined(wrapped(banner, 40), {"[VI]", "Xin chào", "Tôi đi học", "", "Het"}));
    pad.type("\x04");
    EXPECT_EQ(pad.wait_for_end(), 0);
}

// A text far taller than the terminal: the pad shows its last rows in place,
// and nothing of it ends up in the scrollback; after a resize the pad is
// drawn once, whole, at the new size.
TEST(DeskPadOnTerminal, KeepsATallTextInPlaceThroughAResize) {
    PadOnTerminal pad(24, 8);
    ASSERT_TRUE(pad.started());
    ASSERT_TRUE(pad.reader().until_rows_end_with({"[VI]"})) << screen_text(pad.rows());
    std::string text;
    for (int line = 1; line <= 15; ++line) {
        // Letters that make no Vietnamese of their own.
        const std::string typed = "Line " + std::to_string(line) + ": ba ca la ma na pa ta ha";
        pad.type(typed + "\r");
        text += typed + "\n";
        const std::vector<std::string> rows = pad_rows({true, {}, text}, {24, 8});
        ASSERT_TRUE(pad.reader().until_rows_end_with(without_trailing_empty(rows))) << screen_text(pad.rows());
    }
    const std::vector<std::string> rows = pad_rows({true, {}, text}, {24, 8});
    EXPECT_EQ(pad.rows(), without_trailing_empty(rows));
    // The scrollback holds the banner and nothing of the pad.
    const std::vector<std::string> banner = wrapped(pad_banner(default_settings().hotkey.toggleLanguage, {}), 24);
    EXPECT_EQ(pad.reader().screen.history(), without_trailing_empty(joined(banner, rows)));

    pad.resize(16, 6);
    const std::vector<std::string> narrow = pad_rows({true, {}, text}, {16, 6});
    const std::vector<std::string> repainted = without_trailing_empty(
        last_rows(joined(wrapped(pad_banner(default_settings().hotkey.toggleLanguage, {}), 16), narrow), 6));
    ASSERT_TRUE(pad.reader().until([&](const std::vector<std::string>& shown) { return shown == repainted; }))
        << screen_text(pad.rows());
    pad.type("End");
    text += "End";
    ASSERT_TRUE(pad.reader().until_rows_end_with(without_trailing_empty(pad_rows({true, {}, text}, {16, 6}))))
        << screen_text(pad.rows());
    pad.type("\x04");
    EXPECT_EQ(pad.wait_for_end(), 0);
}

// Esc and the key after it both reach the window, however soon the key
// follows; keys that would move the caret are not typed, and the pad says so.
TEST(DeskPadOnTerminal, LosesNoKeyAfterEscAndShowsIgnoredKeys) {
    PadOnTerminal pad(60, 24);
    ASSERT_TRUE(pad.started());
    ASSERT_TRUE(pad.reader().until_rows_end_with({"[VI]"})) << screen_text(pad.rows());
    pad.type("\x1b");
    pad.type("a");
    pad.type(
        "\x1b"
        "b");  // Alt+b
    ASSERT_TRUE(pad.reader().until_rows_end_with({"[VI]", "ab"})) << screen_text(pad.rows());
    pad.type("\x1b[D");
    ASSERT_TRUE(pad.reader().until_rows_end_with({"[VI]  Left ignored: the caret stays at the end of the text", "ab"}))
        << screen_text(pad.rows());
    pad.type("c");
    ASSERT_TRUE(pad.reader().until_rows_end_with({"[VI]", "abc"})) << screen_text(pad.rows());
    // The hotkey, played by Ctrl+Space, turns the mark.
    pad.type(std::string_view("\0", 1));
    ASSERT_TRUE(pad.reader().until_rows_end_with({"[EN]", "abc"})) << screen_text(pad.rows());
    pad.type("\x03");  // Ctrl+C quits
    EXPECT_EQ(pad.wait_for_end(), 0);
}

// Ended from outside while the pad runs (kill, a service manager, the
// terminal going away): the terminal is given back in its line mode.
TEST(DeskPadOnTerminal, AStopSignalGivesTheTerminalBack) {
    for (const int stop : {SIGTERM, SIGINT, SIGHUP}) {
        PadOnTerminal pad(40, 24);
        ASSERT_TRUE(pad.started());
        ASSERT_TRUE(pad.reader().until_rows_end_with({"[VI]"})) << screen_text(pad.rows());
        pad.type("Vieetj");
        ASSERT_TRUE(pad.reader().until_rows_end_with({"[VI]", "Việt"})) << screen_text(pad.rows());
        EXPECT_FALSE(pad.in_line_mode());
        pad.send(stop);
        EXPECT_EQ(pad.wait_for_end(), 0) << strsignal(stop);
        EXPECT_TRUE(pad.in_line_mode()) << strsignal(stop);
    }
}

#endif  // QUILLON_DESK

// The pad in this process on a pseudo-terminal, typing into the stand-in
// desktop while the test changes the mode the ways the program does besides
// keys: the settings page's commands and another window in front.
class PadInProcess : public KeyboardSideTest {
protected:
    void TearDown() override {
        if (pad_thread_.joinable()) {
            type_on_terminal("\x04");
            pad_thread_.join();
        }
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
        KeyboardSideTest::TearDown();
    }

    void start_pad(QuillonSettings settings = default_settings()) {
        start(std::move(settings));
        winsize size{};
        size.ws_col = 60;
        size.ws_row = 12;
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
        reader_.emplace(master_, 60, 12);
        options_.desktop = &desk;
        options_.desk_lock = &desk_lock_;
        options_.input = slave_;
        options_.output = slave_;
        pad_thread_ = std::thread([this] { pad_status_ = run_desk_pad(options_); });
    }

    void type_on_terminal(std::string_view keys) {
        ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Whether the pad's status row (the last row with a mark) comes to show `mark`.
    bool shows_mark(std::string_view mark) {
        return reader_->until([&](const std::vector<std::string>& rows) {
            const auto status = std::ranges::find_if(rows.rbegin(), rows.rend(), [](const std::string& row) {
                return row.starts_with("[VI]") || row.starts_with("[EN]");
            });
            return status != rows.rend() && status->starts_with(mark);
        });
    }

    std::mutex desk_lock_;
    DeskPadOptions options_;
    std::optional<TerminalReader> reader_;
    std::thread pad_thread_;
    int pad_status_ = -1;
    int master_ = -1;
    int slave_ = -1;
};

// The mark follows a switch from the settings page at once, with no key typed.
TEST_F(PadInProcess, MarkFollowsTheSettingsPage) {
    start_pad();
    ASSERT_TRUE(shows_mark("[VI]")) << screen_text(reader_->screen.rows());
    // The command toggle_language, as the page's language buttons send it.
    EXPECT_FALSE(toggle_keyboard_language());
    ASSERT_TRUE(shows_mark("[EN]")) << screen_text(reader_->screen.rows());
    // A save from the page that switches the input method on again.
    QuillonSettings settings = default_settings();
    settings.enabled = true;
    update_keyboard_settings(settings);
    ASSERT_TRUE(shows_mark("[VI]")) << screen_text(reader_->screen.rows());
}

// The banner names the hotkey that the settings page set last, with no key
// typed and no resize: printed again just above the pad.
TEST_F(PadInProcess, BannerFollowsTheHotkeySetInThePage) {
    options_.toggle_language = [] {
        HookStateGuard guard = lock_hook_state();
        return guard.state().settings.hotkey.toggleLanguage;
    };
    start_pad();
    // The last row that names the hotkey, once the pad is drawn below it.
    const auto hotkey_shown = [&](std::string_view hotkey) {
        return reader_->until([&](const std::vector<std::string>& rows) {
            const auto named = std::ranges::find_if(rows.rbegin(), rows.rend(), [](const std::string& row) {
                return row.starts_with("Language hotkey: ");
            });
            return named != rows.rend() && named->starts_with("Language hotkey: " + std::string(hotkey)) &&
                   rows.back().starts_with("[");
        });
    };
    ASSERT_TRUE(hotkey_shown("Ctrl+Shift")) << screen_text(reader_->screen.rows());
    for (const std::string_view hotkey : {"Alt+Shift", "Ctrl+Space"}) {
        QuillonSettings settings = default_settings();
        settings.hotkey.toggleLanguage = std::string(hotkey);
        update_keyboard_settings(settings);
        ASSERT_TRUE(hotkey_shown(hotkey)) << hotkey << "\n" << screen_text(reader_->screen.rows());
    }
    type_on_terminal("a");
    ASSERT_TRUE(reader_->until_rows_end_with({"[VI]", "a"})) << screen_text(reader_->screen.rows());
}

// The mark shows what keys meet: English where they stay plain, in an
// excluded application or a game, as soon as one comes to the front.
TEST_F(PadInProcess, MarkFollowsTheWindowInFront) {
    QuillonSettings settings = default_settings();
    settings.excludedApps = {std::string(EXCLUDED_EXE)};
    start_pad(settings);
    ASSERT_TRUE(shows_mark("[VI]")) << screen_text(reader_->screen.rows());
    const WindowHandle editor = desk.foreground();
    for (const std::string_view exe : {EXCLUDED_EXE, std::string_view("cs2.exe")}) {
        {
            std::lock_guard hold(desk_lock_);
            desk.open_app(exe);
        }
        ASSERT_TRUE(shows_mark("[EN]")) << exe << "\n" << screen_text(reader_->screen.rows());
        {
            std::lock_guard hold(desk_lock_);
            desk.focus(editor);
        }
        ASSERT_TRUE(shows_mark("[VI]")) << exe << "\n" << screen_text(reader_->screen.rows());
    }
    // Typing in the game keeps its keys plain, as the mark said.
    {
        std::lock_guard hold(desk_lock_);
        desk.open_app("cs2.exe");
    }
    ASSERT_TRUE(shows_mark("[EN]"));
    type_on_terminal("tieengs");
    ASSERT_TRUE(reader_->until_rows_end_with({"[EN]", "tieengs"})) << screen_text(reader_->screen.rows());
}

// Ctrl+O and Ctrl+Q call the program's two entries, and the banner names them.
TEST_F(PadInProcess, CallsTheProgramsEntries) {
    std::atomic<int> shown = 0;
    std::atomic<int> quit = 0;
    options_.show_settings = [&] { ++shown; };
    options_.quit = [&] { ++quit; };
    start_pad();
    ASSERT_TRUE(reader_->until([](const std::vector<std::string>& rows) {
        return std::ranges::find(rows, "Ctrl+O shows the settings window again (\"Cấu hình\").") != rows.end();
    })) << screen_text(reader_->screen.rows());
    type_on_terminal("a\x0f");
    type_on_terminal("b");
    ASSERT_TRUE(reader_->until_rows_end_with({"[VI]", "ab"})) << screen_text(reader_->screen.rows());
    EXPECT_EQ(shown, 1);
    type_on_terminal("\x11");
    pad_thread_.join();
    EXPECT_EQ(quit, 1);
    EXPECT_EQ(pad_status_, 0);
}

#endif  // !_WIN32

}  // namespace
}  // namespace quillon
