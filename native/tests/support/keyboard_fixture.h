// The keyboard tests' fixtures. Every one builds the program context the same
// way: a fresh one per test, on the ports of the stand-in desktop (reset, with
// no hook on it), whose clock moves only when told to. KeyboardTest works on
// the hook state alone, through the entry points; KeyboardSideTest also starts
// the hook thread on the desktop and types scripts through it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "testing/standin/desktop.h"
#include "testing/standin/desktop_app.h"
#include "testing/standin/desktop_programs.h"
#include "testing/standin/desktop_script.h"
#include "hook/keyboard_side.h"
#include "settings/settings.h"
#include "keyboard/hook_state.h"
#include "app/program_context.h"
#include "app/app_handle.h"

namespace quillon {

// The process's stand-in desktop, back to its start and with no hook on it.
inline Desktop& fresh_standin_desktop() {
    Desktop& desk = standin_desktop();
    desk.unhook();
    desk.reset();
    return desk;
}

class KeyboardTest : public ::testing::Test {
protected:
    // The ports outlive the context, whose log writer may still use them.
    Desktop& desk = fresh_standin_desktop();
    ManualClock& clock = desk.clock();
    StandinEnvironment& environment = desk.environment();
    StandinFileSystem& files = desk.files();
    // The desktop application the keyboard side shows its mode in, once
    // connected.
    StandinDesktopApp desktop;
    ScopedProgramContext scope{scripted_ports()};

    // The ports every keyboard test runs on: the stand-in desktop's.
    Ports scripted_ports() { return desk.ports(); }

    ProgramContext& context() { return scope.context(); }

    // What the keyboard side's start does to the state: create it with the
    // settings, or apply them to the one there.
    HookState& start_keyboard(QuillonSettings settings = default_settings()) {
        PreparedSettings prepared = prepare_settings(std::move(settings));
        HookStateGuard guard = lock_hook_state();
        if (!guard.exists()) return guard.create_if_absent(std::move(prepared), ModifiersHeld{});
        apply_settings(guard.state(), prepared);
        return guard.state();
    }

    // The state, for checks between entry-point calls (no other thread is
    // deciding a key then).
    HookState& state() { return *context().hook_state.state; }

    void connect_desktop() { set_app_handle(AppHandle{&desktop}); }

    // Puts a game in the system's list, under a subkey of its own.
    void register_game(std::u16string_view subkey, std::u16string_view path) {
        desk.registry().put_text(std::u16string(GAME_CONFIG_STORE_KEY) + u"\\" + std::u16string(subkey),
                                 GAME_CONFIG_PATH_VALUE, path);
    }

    // The state as a game in front makes it, with disableInGames on.
    void enter_game() { state().app_class = AppClass{.in_game = true}; }

    std::uint64_t in_flight() { return context().injected_in_flight.load(); }
};

// The keyboard side started on the stand-in desktop: the hook thread installs
// its hooks there, and the test types scripts through it.
class KeyboardSideTest : public KeyboardTest {
protected:
    void TearDown() override {
        // Whatever the script did, no application may be left with a key down.
        EXPECT_TRUE(desk.keys_left_down().empty()) << "keys left down: " << keys_left_down_text();
        if (hook_thread_started_) {
            desk.end_message_loop();
            wait_for_hook_thread_end();
        }
        desk.set_trace(nullptr);
    }

    // Starts the keyboard side with these settings and opens a window of exe.
    void start(QuillonSettings settings = default_settings(), std::string_view exe = EDITOR_EXE) {
        start_hook_thread(std::move(settings));
        ASSERT_TRUE(desk.wait_until_hooked());
        if (!exe.empty()) desk.open_app(exe);
    }

    // Starts the keyboard side with an editor in front of an excluded
    // application, which gets every key untouched.
    struct EditorAndExcluded {
        WindowHandle editor;
        WindowHandle excluded;
    };
    EditorAndExcluded start_with_excluded_app() {
        QuillonSettings settings = default_settings();
        settings.excludedApps = {std::string(EXCLUDED_EXE)};
        start(std::move(settings));
        const WindowHandle editor = desk.foreground();
        const WindowHandle excluded = desk.open_app(EXCLUDED_EXE);
        desk.focus(editor);
        return {editor, excluded};
    }

    // Starts the keyboard side where the hooks cannot be installed; returns
    // once the hook thread has given up.
    void context_for_failed_start() {
        start_hook_thread(default_settings());
        wait_for_hook_thread_end();
    }

    static QuillonSettings settings_with(InputMethod method) {
        QuillonSettings settings = default_settings();
        settings.inputMethod = method;
        return settings;
    }

    void play(std::string_view script) {
        auto parsed = parse_desk_script(script);
        ASSERT_TRUE(std::holds_alternative<std::vector<ScriptStep>>(parsed)) << script;
        play_desk_script(desk, std::get<std::vector<ScriptStep>>(parsed));
    }

    // Types the script and returns the foreground window's text.
    std::string type(std::string_view script) {
        play(script);
        return desk.foreground_text();
    }

    std::string keys_left_down_text() const {
        std::string text;
        for (auto vk : desk.keys_left_down()) text += std::to_string(vk) + " ";
        return text;
    }

private:
    void start_hook_thread(QuillonSettings settings) {
        hook_thread_started_ = true;
        install_hook(std::move(settings));
    }

    bool hook_thread_started_ = false;
};

}  // namespace quillon
