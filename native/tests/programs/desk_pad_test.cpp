#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "programs/desk_pad.h"
#include "settings/settings.h"
#include "text/utf.h"

#ifdef QUILLON_DESK
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#endif

namespace quillon {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The marks the test's text combines letters with: they take no column.
bool is_combining(char32_t c) { return c >= 0x300 && c < 0x370; }

// A terminal as the pad meets it: text wraps at the right margin (the cursor
// waiting there until the next character), combining marks join the cell
// before them, and it understands the few controls the pad sends.
class Terminal {
public:
    explicit Terminal(int width) : width_(width) {}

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
                ++row_;
                at_margin_ = false;
            } else if (is_combining(c)) {
                append_utf8(cell(last_row_, last_column_), c);
            } else {
                put(c);
            }
        }
    }

    // The screen's rows from the first, without trailing blanks or empty rows.
    std::vector<std::string> rows() const {
        std::vector<std::string> shown;
        for (const auto& cells : screen_) {
            std::string text;
            for (const auto& c : cells) text += c.empty() ? " " : c;
            text.erase(text.find_last_not_of(' ') + 1);
            shown.push_back(text);
        }
        while (!shown.empty() && shown.back().empty()) shown.pop_back();
        return shown;
    }

    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }

private:
    std::string& cell(int row, int column) {
        if (static_cast<int>(screen_.size()) <= row) screen_.resize(row + 1, std::vector<std::string>(width_));
        return screen_[row][column];
    }

    void put(char32_t c) {
        if (at_margin_) {
            ++row_;
            column_ = 0;
            at_margin_ = false;
        }
        std::string& target = cell(row_, column_);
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

    // CSI n A (up), CSI J (erase below), CSI K (erase the rest of the row).
    std::size_t control(std::string_view bytes, std::size_t pos) {
        EXPECT_EQ(bytes.at(pos), '[');
        int count = 0;
        for (++pos; bytes.at(pos) >= '0' && bytes.at(pos) <= '9'; ++pos) count = count * 10 + (bytes[pos] - '0');
        const char command = bytes.at(pos);
        at_margin_ = false;
        if (command == 'A') {
            row_ = std::max(0, row_ - std::max(count, 1));
        } else if (command == 'J' || command == 'K') {
            for (int c = column_; c < width_; ++c) cell(row_, c).clear();
            if (command == 'J' && static_cast<int>(screen_.size()) > row_ + 1) screen_.resize(row_ + 1);
        } else {
            ADD_FAILURE() << "unexpected control " << command;
        }
        return pos + 1;
    }

    int width_;
    std::vector<std::vector<std::string>> screen_;
    int row_ = 0;
    int column_ = 0;
    bool at_margin_ = false;
    int last_row_ = 0;
    int last_column_ = 0;
};

// `line` cut into rows of `width` characters (combining marks take no
// column), without trailing blanks as `Terminal::rows` gives them.
std::vector<std::string> wrapped(std::string_view line, int width) {
    std::vector<std::string> rows(1);
    int column = 0;
    for (std::size_t pos = 0; pos < line.size();) {
        const char32_t c = next_utf8(line, pos);
        const bool combining = is_combining(c);
        if (!combining && column == width) {
            rows.emplace_back();
            column = 0;
        }
        append_utf8(rows.back(), c);
        if (!combining) ++column;
    }
    for (auto& row : rows) row.erase(row.find_last_not_of(' ') + 1);
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

// Typing a long sentence, key by key, and erasing part of it again: after
// each redraw the terminal shows the pad's line once, wrapped, and the cursor
// stands right after it, whatever the width and however the letters are composed.
TEST(DeskPad, RedrawsAWrappedLineInPlace) {
    const std::u32string sentence =
        utf8_to_u32("Tiếng Việt rất đẹp, xin chào các bạn! Tie\xCC\x82\xCC\x81ng Vie\xCC\x82\xCC\xA3t");
    for (const int width : {7, 10, 13, 80}) {
        Terminal terminal(width);
        terminal.write("banner\r\n");
        int rows = 1;
        std::vector<std::size_t> lengths;
        for (std::size_t n = 0; n <= sentence.size(); ++n) lengths.push_back(n);
        for (std::size_t n = sentence.size(); n-- > 12;) lengths.push_back(n);
        for (const std::size_t length : lengths) {
            const std::string line = pad_line(true, u32_to_utf8(sentence.substr(0, length)));
            const PadFrame frame = redraw_pad(line, width, rows);
            terminal.write(frame.bytes);
            rows = frame.rows;

            std::vector<std::string> expected = wrapped(line, width);
            expected.insert(expected.begin(), "banner");
            ASSERT_EQ(terminal.rows(), expected) << "width " << width << ", " << length << " characters";
            const int columns = static_cast<int>(count_scalar_values(line)) -
                                static_cast<int>(std::ranges::count_if(utf8_to_u32(line), is_combining));
            EXPECT_EQ(terminal.cursor_row(), 1 + columns / width) << "width " << width << ", " << line;
            EXPECT_EQ(terminal.cursor_column(), columns % width) << "width " << width << ", " << line;
        }
    }
}

// Rows the cursor spans, counted in display columns rather than bytes.
TEST(DeskPad, CountsRowsInDisplayColumns) {
    struct Case {
        std::string_view line;
        int width;
        int rows;
    };
    const Case CASES[] = {
        {"", 10, 1},
        {"abc", 10, 1},
        {"Tiếng Việ", 10, 1},                                    // nine letters in 14 bytes
        {"Tie\xCC\x82\xCC\x81ng Vie\xCC\x82\xCC\xA3", 10, 1},    // the same with combining marks
        {"Tiếng Việt", 10, 2},                                   // fills the row: the cursor goes below
        {"abcdefghi\xE4\xB8\xAD", 10, 2},                        // a wide character does not fit the last column
        {"abcdefghijklmnopqrstu", 10, 3},
    };
    for (const Case& c : CASES) {
        EXPECT_EQ(redraw_pad(c.line, c.width, 1).rows, c.rows) << c.line;
    }
    // Back up to the first row of a drawing over three rows, and not above one of one.
    EXPECT_THAT(redraw_pad("x", 10, 3).bytes, ::testing::StartsWith("\x1b[2A\r"));
    EXPECT_THAT(redraw_pad("x", 10, 1).bytes, ::testing::StartsWith("\r"));
}

TEST(DeskPad, LineShowsControlCharactersWithoutSendingThem) {
    EXPECT_EQ(pad_line(false, "a\nb\tc\x1b[2Jd"), "[EN] a \xE2\x8F\x8E b    c^[[2Jd");
    EXPECT_EQ(pad_line(true, "vi\xE1\xBB\x87t"), "[VI] vi\xE1\xBB\x87t");
}

// The banner names the hotkey the settings configure, and says which key of
// the terminal plays it when a terminal cannot send it.
TEST(DeskPad, BannerNamesTheConfiguredHotkey) {
    EXPECT_THAT(pad_banner(default_settings().hotkey.toggleLanguage), HasSubstr("hotkey is Ctrl+Shift"));
    for (const std::string hotkey : {"Ctrl+Shift", "Alt+Shift"}) {
        const std::string banner = pad_banner(hotkey);
        EXPECT_THAT(banner, HasSubstr("hotkey is " + hotkey + ":"));
        EXPECT_THAT(banner, HasSubstr("Ctrl+Space plays it"));
        EXPECT_THAT(banner, Not(HasSubstr("hotkey is Ctrl+Space")));
    }
    EXPECT_THAT(pad_banner("Ctrl+Space"), HasSubstr("hotkey is Ctrl+Space."));
    EXPECT_EQ(hotkey_script("Alt+Shift"), "{Alt+Shift}");
}

#ifdef QUILLON_DESK

// quillon-desk started on a terminal of its own, `width` columns wide.
class PadOnTerminal {
public:
    explicit PadOnTerminal(int width) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(width);
        size.ws_row = 24;
        pid_ = forkpty(&terminal_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            execl(QUILLON_DESK, QUILLON_DESK, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~PadOnTerminal() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (terminal_ >= 0) close(terminal_);
    }

    bool started() const { return pid_ > 0; }

    // Reads what comes within a tenth of a second. False when the terminal
    // is closed, or when nothing came from a program that has ended.
    bool read_some() {
        pollfd ready{terminal_, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) return pid_ > 0;
        char chunk[4096];
        const ssize_t got = ::read(terminal_, chunk, sizeof chunk);
        if (got <= 0) return false;
        output_.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

    void type(std::string_view keys) { ASSERT_EQ(::write(terminal_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }

    // Reads what the pad writes until `wanted` has come, for a minute at most.
    bool read_until(std::string_view wanted) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (output_.find(wanted) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline || !read_some()) return false;
        }
        return true;
    }

    // The pad's exit status once it has ended, or -1 when it does not within a minute.
    int wait_for_end() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < deadline) {
            read_some();  // so that the pad never waits on a full terminal
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                while (read_some()) {
                }
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        return -1;
    }

    const std::string& output() const { return output_; }

private:
    int terminal_ = -1;
    pid_t pid_ = -1;
    std::string output_;
};

// On a narrow terminal the pad's line wraps, and typing on shows the text
// once, in place, below the banner that names the configured hotkey.
TEST(DeskPadOnTerminal, KeepsAWrappedLineInPlace) {
    PadOnTerminal pad(20);
    ASSERT_TRUE(pad.started());
    ASSERT_TRUE(pad.read_until("[VI] ")) << pad.output();
    const std::string keys = "1234567890 1234567890 1234567890";
    for (const char key : keys) pad.type(std::string(1, key));
    ASSERT_TRUE(pad.read_until("[VI] " + keys)) << pad.output();
    pad.type("\x04");
    EXPECT_EQ(pad.wait_for_end(), 0);

    Terminal terminal(20);
    terminal.write(pad.output());
    const std::vector<std::string> shown = terminal.rows();
    const std::vector<std::string> line = wrapped("[VI] " + keys, 20);
    const std::string banner = pad_banner(default_settings().hotkey.toggleLanguage);
    EXPECT_THAT(pad.output(), HasSubstr(banner));
    EXPECT_THAT(banner, HasSubstr("The language hotkey is Ctrl+Shift"));
    ASSERT_EQ(shown.size(), wrapped(banner, 20).size() + line.size()) << ::testing::PrintToString(shown);
    EXPECT_EQ(std::vector<std::string>(shown.end() - static_cast<std::ptrdiff_t>(line.size()), shown.end()), line)
        << "the screen shows:\n" << ::testing::PrintToString(shown);
}

#endif

}  // namespace
}  // namespace quillon
