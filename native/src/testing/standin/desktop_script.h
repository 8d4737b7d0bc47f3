// Scripts for the stand-in desktop, as the desk driver and the tests type
// them. Every character types itself through the US layout (Shift for capitals
// and shifted symbols; characters the layout lacks arrive as Unicode packets);
// "{" opens a token: {BS}, {Enter}, {Tab}, {Esc}, {Ctrl+Shift}, {Alt+Shift},
// {Ctrl+Space} (both keys pressed, the second released first), {Click} (a
// left button press and release), {App:EXE} (a new window of EXE comes to
// the foreground), {Wait:MS} (the clock advances, at most MAX_SCRIPT_WAIT_MS
// at a time); "{{" and "}}" are literal braces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillon {

class Desktop;

// About eleven days: far beyond any rule of the keyboard side, and small
// enough that the desktop's clock, counting nanoseconds, never wraps around.
inline constexpr std::uint64_t MAX_SCRIPT_WAIT_MS = 1'000'000'000;

struct ScriptStep {
    enum class Kind { character, key, chord, click, app, wait };
    Kind kind = Kind::character;
    char32_t character = 0;    // character
    std::uint16_t first = 0;   // key, chord
    std::uint16_t second = 0;  // chord
    std::string exe;           // app
    std::uint64_t ms = 0;      // wait

    bool operator==(const ScriptStep&) const = default;
};

struct ScriptError {
    std::size_t offset = 0;  // byte offset of the fault in the script
    std::string message;

    bool operator==(const ScriptError&) const = default;
};

using ScriptParse = std::variant<std::vector<ScriptStep>, ScriptError>;

ScriptParse parse_desk_script(std::string_view script);

void play_desk_script(Desktop& desktop, const std::vector<ScriptStep>& steps);
void play_desk_step(Desktop& desktop, const ScriptStep& step);

}  // namespace quillon
