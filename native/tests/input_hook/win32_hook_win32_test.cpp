// A word typed through the real low-level keyboard hook and SendInput (Wine
// delivers both without a display). There is no text field to read, so the
// hook state tells what the application would show.
#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/win32/win32_ports.h"
#include "platform/windows_input/hook_thread.h"
#include "platform/windows_input/program_context.h"

namespace quillon {
namespace {

// Real input arrives on the hook thread in its own time; give it a while.
template <typename Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void press(WORD vk) {
    INPUT records[2] = {};
    records[0].type = INPUT_KEYBOARD;
    records[0].ki.wVk = vk;
    records[1] = records[0];
    records[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, records, sizeof(INPUT));
}

std::string word_on_screen(ProgramContext& context) {
    HookStateGuard guard(context.hook_state);
    return guard.exists() ? guard.state().on_screen : std::string();
}

TEST(Win32HookTest, TypesAWordThroughTheSystemHook) {
    std::optional<ScopedProgramContext> scoped;
    scoped.emplace(win32_ports());
    ProgramContext& context = scoped->context();
    install_hook(default_settings());
    ASSERT_TRUE(eventually([&] { return context.keyboard_hook.load() != 0; }));

    for (WORD vk : {'V', 'I', 'E', 'E', 'T', 'J'}) press(vk);
    EXPECT_TRUE(eventually([&] { return word_on_screen(context) == "việt"; })) << word_on_screen(context);
    // Every record the hook sent came back through it, tagged.
    EXPECT_TRUE(eventually([&] { return context.injected_in_flight.load() == 0; }));

    win32_hooks().end_message_loop();
    wait_for_hook_thread_end();
    scoped.reset();
}

}  // namespace
}  // namespace quillon

#endif
