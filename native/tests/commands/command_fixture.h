// The commands over stand-in ports: a fresh program context (with its
// in-memory file system), a registry, clipboard, file dialogs and process of
// their own, and AppState
// holding the default settings. A test calls commands as the page does, by
// name with a JSON text of arguments.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state_lock.h"
#include "app_config/version.h"
#include "commands/commands.h"
#include "platform/file_path.h"
#include "testing/standin/clipboard.h"
#include "testing/standin/desktop_registry.h"
#include "testing/standin/file_dialog.h"
#include "testing/standin/process.h"
#include "support/keyboard_fixture.h"
#include "settings/settings_store.h"

namespace quillon {

inline void PrintTo(const Result<std::string>& reply, std::ostream* out) {
    *out << (reply.ok() ? "ok " : "error ") << (reply.ok() ? *reply.value : reply.error).substr(0, 300);
}

}  // namespace quillon

namespace quillon::testing {

// The reply to get_version: the program's version as a JSON string.
inline constexpr const char* VERSION_REPLY = "\"" QUILLON_VERSION_TEXT "\"";

inline Result<std::string> ok(std::string body) { return Result<std::string>::success(std::move(body)); }
inline Result<std::string> error(std::string body) { return Result<std::string>::failure(std::move(body)); }

class CommandTest : public KeyboardTest {
protected:
    DesktopRegistry registry;
    StandinClipboard clipboard;
    StandinFileDialogs dialogs;
    StandinProcess process;
    Ports ports = command_ports();
    AppState app_state;
    CommandServices context{app_state, ports};

    CommandTest() { app_state.settings = default_settings(); }

    // The program context's ports, with the commands' own scripted too.
    Ports command_ports() {
        Ports scripted = scripted_ports();
        scripted.registry = &registry;
        scripted.clipboard = &clipboard;
        scripted.file_dialogs = &dialogs;
        scripted.process = &process;
        return scripted;
    }

    Result<std::string> call(std::string_view name, std::string_view args = "{}") {
        return dispatch_command(context, name, args);
    }

    std::string settings_path() { return join_path(config_dir(files), SETTINGS_FILE_NAME); }
    std::optional<std::string> settings_file() { return files.file_content(settings_path()); }

    // A file the user chose in the open or the save dialog.
    std::string choose_to_open(std::string path) {
        dialogs.answer_path(path);
        EXPECT_TRUE(call("select_open_file_dialog", R"({"filterType":"json"})").ok());
        return path;
    }
    std::string choose_to_save(std::string path) {
        dialogs.answer_path(path);
        EXPECT_TRUE(call("select_save_file_dialog", R"({"filterType":"json"})").ok());
        return path;
    }

    // Every file and its content, for checks that nothing changed.
    std::map<std::string, std::optional<std::string>> disk() const {
        std::map<std::string, std::optional<std::string>> all;
        for (const std::string& entry : files.entries()) all[entry] = files.file_content(entry);
        return all;
    }

    // The JSON string for `text` (quotes and backslashes escaped).
    static std::string quoted(std::string_view text) {
        std::string quoted = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        return quoted + "\"";
    }

    // Leaves AppState's lock through an exception, as a failing holder would.
    void poison_app_state() {
        try {
            AppStateGuard guard(app_state);
            throw std::runtime_error("failure inside");
        } catch (const std::runtime_error&) {
        }
    }
};

}  // namespace quillon::testing
