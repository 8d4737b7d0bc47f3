// A fresh program context per test, on a manual clock, an in-memory
// environment and file system and the stand-in desktop framework.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/standin/desktop_app.h"
#include "platform/standin/environment_standin.h"
#include "platform/standin/file_system_standin.h"
#include "platform/standin/manual_clock.h"
#include "platform/windows_input/keyboard_side.h"
#include "settings/settings.h"

namespace quillon::testing {

class KeyboardTest : public ::testing::Test {
protected:
    // The ports outlive the context, whose log writer may still use them.
    ManualClock clock;
    StandinEnvironment environment;
    StandinFileSystem files;
    StandinDesktopApp desktop;
    ScopedProgramContext scope{scripted_ports()};

    // The machine's ports, with time, the environment and the files scripted.
    Ports scripted_ports() {
        Ports ports = system_ports();
        ports.clock = &clock;
        ports.environment = &environment;
        ports.files = &files;
        return ports;
    }

    // What the keyboard side's start does to the state: create it and apply
    // the settings.
    HookState& start_keyboard(QuillonSettings settings = default_settings()) {
        HookStateGuard guard = lock_hook_state();
        HookState& state = guard.create_if_absent(settings.clone(), ModifiersHeld{});
        apply_settings(state, std::move(settings));
        return state;
    }

    // The state, for checks between entry-point calls (no other thread runs).
    HookState& state() { return *scope.context().hook_state.state; }

    void connect_desktop() { set_app_handle(AppHandle{&desktop}); }

    // The state as a game in front makes it, with disableInGames on.
    void enter_game() { state().app_class = AppClass{.in_game = true}; }
};

}  // namespace quillon::testing
