/*
 * Turns a script string into a list of desktop steps and plays them on a Desktop.
 * parse_desk_script walks the bytes once. Doubled braces become literal brace characters. A brace
 * pair encloses a token that parse_token turns into a key, chord, click, app or wait step. Any
 * other bytes are decoded as one UTF-8 character per step. Parsing stops at the first fault and
 * returns a ScriptError with its byte offset instead of a partial list, and playing is separate,
 * so a test can parse once, check the steps, then play them whole or one at a time.
 */
#include "testing/standin/desktop_script.h"

#include <array>
#include <charconv>

#include "platform/input_codes.h"
#include "testing/standin/desktop.h"
#include "text/utf.h"

namespace quillon {

namespace {

// One row of NAMED_TOKENS: first and second are key codes, first alone for a key, both for a
// chord, neither for a click.
struct NamedToken {
    std::string_view name;
    ScriptStep::Kind kind;
    std::uint16_t first;
    std::uint16_t second;
};

constexpr std::array<NamedToken, 8> NAMED_TOKENS{{
    {"BS", ScriptStep::Kind::key, vk::back, 0},
    {"Enter", ScriptStep::Kind::key, vk::enter, 0},
    {"Tab", ScriptStep::Kind::key, vk::tab, 0},
    {"Esc", ScriptStep::Kind::key, vk::escape, 0},
    {"Ctrl+Shift", ScriptStep::Kind::chord, vk::lcontrol, vk::lshift},
    {"Alt+Shift", ScriptStep::Kind::chord, vk::lmenu, vk::lshift},
    {"Ctrl+Space", ScriptStep::Kind::chord, vk::lcontrol, vk::space},
    {"Click", ScriptStep::Kind::click, 0, 0},
}};

ScriptError error_at(std::size_t offset, std::string message) { return ScriptError{offset, std::move(message)}; }

// Names are matched exactly and case-sensitively before the App: and Wait: prefixes are tried;
// offset is the position of the opening brace and is reported by every error.
std::variant<ScriptStep, ScriptError> parse_token(std::string_view token, std::size_t offset) {
    for (const NamedToken& named : NAMED_TOKENS) {
        if (token == named.name) {
            ScriptStep step;
            step.kind = named.kind;
            step.first = named.first;
            step.second = named.second;
            return step;
        }
    }
    if (token.starts_with("App:")) {
        const std::string_view exe = token.substr(4);
        if (exe.empty()) return error_at(offset, "{App:EXE} needs the name of an executable");
        ScriptStep step;
        step.kind = ScriptStep::Kind::app;
        // Everything after "App:" is kept verbatim, spaces included.
        step.exe = std::string(exe);
        return step;
    }
    if (token.starts_with("Wait:")) {
        const std::string_view digits = token.substr(5);
        ScriptStep step;
        step.kind = ScriptStep::Kind::wait;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), step.ms);
        // from_chars stops at the first non-digit, so "12ms" leaves end short of the text's end
        // and fails; a sign or a value too large for 64 bits fails through error.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
            return error_at(offset,
                            "{Wait:MS} needs a whole number of milliseconds, not \"" + std::string(digits) + "\"");
        }
        // The limit is inclusive: 1000000000 passes, 1000000001 does not.
        if (step.ms > MAX_SCRIPT_WAIT_MS) {
            return error_at(offset, "{Wait:MS} waits at most " + std::to_string(MAX_SCRIPT_WAIT_MS) +
                                        " milliseconds at a time, not " + std::string(digits));
        }
        return step;
    }
    return error_at(offset, "unknown token {" + std::string(token) +
                                "}; known: {BS} {Enter} {Tab} {Esc} {Ctrl+Shift} {Alt+Shift} "
                                "{Ctrl+Space} {Click} {App:EXE} {Wait:MS}, and {{ }} for braces");
}

}  // namespace

ScriptParse parse_desk_script(std::string_view script) {
    std::vector<ScriptStep> steps;
    std::size_t pos = 0;
    while (pos < script.size()) {
        const char c = script[pos];
        // Checked before the lone-brace cases, so "}}" is a literal and "{{" never opens a token.
        if ((c == '{' || c == '}') && pos + 1 < script.size() && script[pos + 1] == c) {
            steps.push_back({ScriptStep::Kind::character, static_cast<char32_t>(c), 0, 0, {}, 0});
            pos += 2;
            continue;
        }
        if (c == '}') return error_at(pos, "a lone \"}\" (write \"}}\" for a brace)");
        if (c == '{') {
            // The token runs to the first "}", so a "{" inside it becomes part of the name:
            // "{a{b}" yields the unknown token "a{b".
            const std::size_t close = script.find('}', pos + 1);
            if (close == std::string_view::npos) return error_at(pos, "\"{\" opens a token that is never closed");
            auto token = parse_token(script.substr(pos + 1, close - pos - 1), pos);
            if (auto* error = std::get_if<ScriptError>(&token)) return *error;
            steps.push_back(std::get<ScriptStep>(std::move(token)));
            pos = close + 1;
            continue;
        }
        const std::size_t start = pos;
        const char32_t ch = next_utf8(script, pos);
        // The decoder yields U+FFFD for bytes it cannot read, so that result is accepted only when
        // the input really spelled U+FFFD in UTF-8.
        if (ch == U'\uFFFD' && script.substr(start, pos - start) != "\xEF\xBF\xBD") {
            return error_at(start, "the script is not valid UTF-8");
        }
        steps.push_back({ScriptStep::Kind::character, ch, 0, 0, {}, 0});
    }
    return steps;
}

void play_desk_step(Desktop& desktop, const ScriptStep& step) {
    switch (step.kind) {
        case ScriptStep::Kind::character: desktop.type_char(step.character); break;
        case ScriptStep::Kind::key: desktop.tap(step.first); break;
        // The first key is held around the second, and the releases come in reverse order.
        case ScriptStep::Kind::chord:
            desktop.key_down(step.first);
            desktop.key_down(step.second);
            desktop.key_up(step.second);
            desktop.key_up(step.first);
            break;
        case ScriptStep::Kind::click: desktop.click(); break;
        case ScriptStep::Kind::app: desktop.open_app(step.exe); break;
        case ScriptStep::Kind::wait: desktop.advance_ms(step.ms); break;
    }
}

void play_desk_script(Desktop& desktop, const std::vector<ScriptStep>& steps) {
    for (const ScriptStep& step : steps) play_desk_step(desktop, step);
}

}  // namespace quillon
