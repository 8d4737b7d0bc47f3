// The keyboard side started on the stand-in desktop, in a fresh keyboard
// context per test: the hook thread installs its hooks on the desktop, and the
// test types scripts through it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/standin/desktop.h"
#include "platform/standin/desktop_programs.h"
#include "platform/standin/desktop_script.h"
#include "platform/windows_input/hook_thread.h"
#include "platform/windows_input/program_context.h"
#include "settings/settings.h"

namespace quillon {

// The stand-in desktop, reset with no hook on it, and a program context on
// its ports from open_context() on.
class DesktopTest : public ::testing::Test {
protected:
    Desktop& desk = standin_desktop();

    void SetUp() override {
        desk.unhook();
        desk.reset();
    }

    void open_context() { context_.emplace(desk.ports()); }
    bool context_open() const { return context_.has_value(); }
    void close_context() { context_.reset(); }
    ProgramContext& context() { return context_->context(); }

private:
    std::optional<ScopedProgramContext> context_;
};

class KeyboardSideTest : public DesktopTest {
protected:

    void TearDown() override {
        // Whatever the script did, no application may be left with a key down.
        EXPECT_TRUE(desk.keys_left_down().empty()) << "keys left down: " << keys_left_down_text();
        if (context_open()) {
            desk.end_message_loop();
            wait_for_hook_thread_end();
            close_context();
        }
        desk.set_trace(nullptr);
    }

    // Starts the keyboard side with these settings and opens a window of exe.
    void start(QuillonSettings settings = default_settings(), std::string_view exe = EDITOR_EXE) {
        open_context();
        install_hook(std::move(settings));
        ASSERT_TRUE(desk.wait_until_hooked());
        if (!exe.empty()) desk.open_app(exe);
    }

    // Starts the keyboard side where the hooks cannot be installed; returns
    // once the hook thread has given up.
    void context_for_failed_start() {
        open_context();
        install_hook(default_settings());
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

    HookState& state() { return *context().hook_state.state; }

    std::uint64_t in_flight() { return context().injected_in_flight.load(); }
};

}  // namespace quillon
