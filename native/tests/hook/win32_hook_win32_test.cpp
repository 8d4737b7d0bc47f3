// A word typed through the real low-level keyboard hook and SendInput (Wine
// delivers both without a display). There is no text field to read, so the
// hook state tells what the application would show.
#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/ports.h"
#include "hook/hook_thread.h"
#include "app/program_context.h"
#include "hook/keyboard_side.h"
#include "support/eventually.h"

namespace quillon {
namespace {

using testing::eventually;

// Real input arrives on the hook thread in its own time, which on a busy
// machine can be long; the bound only keeps a broken hook from hanging the run.
constexpr auto REAL_INPUT_BOUND = std::chrono::seconds(60);

// A key the hook thread has not taken within the hook timeout goes to the
// application untouched (Wine does this as Windows does). Long past that
// timeout, a key the hook has not taken is taken as lost to it.
constexpr auto KEY_WITHDRAWN_AFTER = std::chrono::seconds(15);

// A word typed again after the environment disturbed it; more would be a fault.
constexpr int MAX_ATTEMPTS = 5;

// Keys held down before the hook is known to hear them; more would be a fault.
constexpr int MAX_PROBES = 5;

void send_key(WORD vk, bool up) {
    INPUT record = {};
    record.type = INPUT_KEYBOARD;
    record.ki.wVk = vk;
    record.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &record, sizeof(INPUT));
}

void press(WORD vk) {
    INPUT records[2] = {};
    records[0].type = INPUT_KEYBOARD;
    records[0].ki.wVk = vk;
    records[1] = records[0];
    records[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, records, sizeof(INPUT));
}

// What the hook has made of the keys so far.
struct HookView {
    std::string word;
    std::size_t keys_taken = 0;   // characters it recorded; far fewer than its ring holds
    WindowHandle foreground = 0;  // the window whose application it classified last
    bool shift_down = false;
};

HookView hook_view(ProgramContext& context) {
    HookStateGuard guard(context.hook_state);
    if (!guard.exists()) return {};
    const HookState& state = guard.state();
    return {state.word.on_screen, state.recent_chars.size(), state.last_foreground, state.modifiers.shift_down()};
}

// Holds Shift, which types nothing, until the hook has seen it, then lets it
// go: proof that keys reach the hook before a key of the word is typed. On a
// busy machine the first keys after installing may go by before the hook's
// thread runs; a probe that went by is sent again. Returns the probes sent,
// or none when the hook never heard one.
std::optional<int> probe_hook(ProgramContext& context) {
    for (int probe = 1; probe <= MAX_PROBES; ++probe) {
        send_key(VK_LSHIFT, false);
        const bool held = eventually([&] { return hook_view(context).shift_down; }, KEY_WITHDRAWN_AFTER);
        send_key(VK_LSHIFT, true);
        if (held && eventually([&] { return !hook_view(context).shift_down; }, KEY_WITHDRAWN_AFTER)) return probe;
    }
    return std::nullopt;
}

// Types the keys one by one, each only once the hook took the one before;
// false when a key was withdrawn from the hook.
bool type_taken(ProgramContext& context, std::initializer_list<WORD> keys) {
    for (WORD vk : keys) {
        const std::size_t before = hook_view(context).keys_taken;
        press(vk);
        if (!eventually([&] { return hook_view(context).keys_taken > before; }, KEY_WITHDRAWN_AFTER)) return false;
    }
    return true;
}

// The outcome of typing a word after a space, or none when the environment
// disturbed it: a key was withdrawn from the hook, or another window came to
// the front (other programs on the same desktop come and go), which rightly
// ends the word.
std::optional<std::string> type_word(ProgramContext& context, std::initializer_list<WORD> keys,
                                     const std::string& expected) {
    if (!type_taken(context, {VK_SPACE})) return std::nullopt;
    const WindowHandle foreground = hook_view(context).foreground;
    if (!type_taken(context, keys)) return std::nullopt;
    // The hook classifies the foreground only when a key comes.
    if (hook_view(context).foreground != foreground) return std::nullopt;
    eventually([&] { return hook_view(context).word == expected; }, REAL_INPUT_BOUND);
    return hook_view(context).word;
}

TEST(Win32HookTest, TypesAWordThroughTheSystemHook) {
    std::optional<ScopedProgramContext> scoped;
    scoped.emplace(win32_ports());
    ProgramContext& context = scoped->context();
    install_hook(default_settings());
    ASSERT_TRUE(eventually([&] { return context.keyboard_hook.load() != 0; }, REAL_INPUT_BOUND));
    const std::optional<int> probes = probe_hook(context);
    ASSERT_TRUE(probes) << "the hook heard none of " << MAX_PROBES << " Shift presses";
    RecordProperty("probes", *probes);

    std::optional<std::string> word;
    int attempts = 0;
    while (attempts < MAX_ATTEMPTS && !word) {
        ++attempts;
        word = type_word(context, {'V', 'I', 'E', 'E', 'T', 'J'}, "việt");
    }
    RecordProperty("attempts", attempts);
    EXPECT_EQ(word.value_or("(every attempt disturbed)"), "việt");
    // Every record the hook sent came back through it, tagged.
    EXPECT_TRUE(eventually([&] { return context.injected_in_flight.load() == 0; }, REAL_INPUT_BOUND));

    win32_hooks().end_message_loop();
    wait_for_hook_thread_end();
    scoped.reset();
}

// How long the hook is held while it types an abbreviation's replacement, by
// the length of the replacement: a measure for choosing the longest
// replacement the keyboard side types, not a check (QUILLON_MEASURE_SEND=1
// runs it). Wine hands each key to the hook and waits for its answer before
// the sender's SendInput returns, so the time of sending the Space that ends
// the trigger is the time the hook took for it, the send of the replacement
// inside it included. Replacements twice as long each time, until one takes
// longer than 50 ms.
TEST(Win32HookTest, MeasuresTheReplacementTypedWithin50Ms) {
    if (std::getenv("QUILLON_MEASURE_SEND") == nullptr) GTEST_SKIP() << "a measure; QUILLON_MEASURE_SEND=1 runs it";
    std::optional<ScopedProgramContext> scoped;
    scoped.emplace(win32_ports());
    ProgramContext& context = scoped->context();
    install_hook(default_settings());
    ASSERT_TRUE(eventually([&] { return context.keyboard_hook.load() != 0; }, REAL_INPUT_BOUND));
    ASSERT_TRUE(probe_hook(context));

    constexpr auto BUDGET = std::chrono::milliseconds(50);
    constexpr std::size_t MAX_UNITS = std::size_t{1} << 16;
    constexpr int ROUNDS = 5;
    std::vector<std::size_t> within_budget;
    for (int round = 0; round < ROUNDS; ++round) {
        std::size_t fitting = 0;
        for (std::size_t units = 1; units <= MAX_UNITS; units *= 2) {
            std::string replacement;
            for (std::size_t i = 0; i < units; ++i) replacement += "\xE1\xBB\x87";  // U+1EC7, one unit
            QuillonSettings settings = default_settings();
            settings.abbreviations.push_back(AbbreviationEntry::make("zq", replacement));
            update_keyboard_settings(settings);
            if (!type_taken(context, {VK_SPACE, 'Z', 'Q'})) continue;
            const auto start = std::chrono::steady_clock::now();
            send_key(VK_SPACE, false);
            const auto took = std::chrono::steady_clock::now() - start;
            send_key(VK_SPACE, true);
            EXPECT_TRUE(eventually([&] { return context.injected_in_flight.load() == 0; }, REAL_INPUT_BOUND));
            const double ms = std::chrono::duration<double, std::milli>(took).count();
            std::printf("round %d: a replacement of %zu units typed in %.2f ms\n", round, units, ms);
            if (took > BUDGET) break;
            fitting = units;
        }
        within_budget.push_back(fitting);
    }
    std::sort(within_budget.begin(), within_budget.end());
    std::printf("longest replacement typed within 50 ms: smallest of %d rounds %zu units, median %zu\n", ROUNDS,
                within_budget.front(), within_budget[within_budget.size() / 2]);
    RecordProperty("units_within_50ms", static_cast<int>(within_budget.front()));

    win32_hooks().end_message_loop();
    wait_for_hook_thread_end();
    scoped.reset();
}

}  // namespace
}  // namespace quillon

#endif
