// The commands that the pages invoke: one dispatcher for all eighteen, each
// call decoded, run to completion and answered once. Everything a command
// needs is in its CommandServices: the settings held for the commands, the
// ports, the files this run's dialogs returned and the shell's part in an
// elevated restart. The keyboard side is reached through hook/keyboard_side.h.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/ports.h"
#include "settings/settings_store.h"
#include "app/app_state.h"
#include "app_config/version.h"
#include "platform/result.h"

namespace quillon {

inline constexpr std::string_view QUILLON_VERSION = QUILLON_VERSION_TEXT;

// The files that this run's dialogs returned. Only these may be read or
// written by the commands that take a path: a page can name no other file.
struct ChosenFiles {
    std::set<std::string, std::less<>> opened;  // import, file conversion
    std::set<std::string, std::less<>> saved;   // export
};

// What the shell does around an elevated restart. Each may be empty.
struct ElevatedRestart {
    // Just before the elevated copy is started (the shell may let go of its
    // single-instance mutex here, so that the copy is the one that stays).
    std::function<void()> before_start;
    // When the start failed after before_start ran (the shell takes the mutex back).
    std::function<void()> after_failed_start;
    // Once the copy has started: ends this process with exit code 0, saving nothing.
    std::function<void()> end_process;
};

struct CommandServices {
    AppState& app_state;
    const Ports& ports;  // files, registry, clipboard, file_dialogs and process are used
    ChosenFiles chosen_files{};
    ElevatedRestart restart{};
    // Where settings.json is when the program names it (quillon on Linux);
    // none: worked out from the known folders.
    std::optional<SettingsPlace> settings_place{};
};

// Runs the command `name` with its arguments (a JSON object as text) and
// answers it: compact JSON text, or the bare error text. An unknown name gets "Command NAME not found". Calls are taken
// one at a time, on the UI thread.
Result<std::string> dispatch_command(CommandServices& services, std::string_view name, std::string_view args_json);

// The two shapes of an answer, shared with the test program's control channel
// so that both speak alike: the value as compact JSON text (a stray byte in a
// text becomes U+FFFD rather than failing the answer), or the bare error text.
Result<std::string> reply_value(const nlohmann::json& value);
Result<std::string> reply_error(std::string text);

// A request's JSON arguments, read one key at a time by the commands and by
// the test program's control channel. The first argument a reader cannot use
// makes the refusal; the reads after it answer nothing, so a caller reads all
// it needs and checks ok() once before acting.
class ArgumentReader {
public:
    explicit ArgumentReader(const nlohmann::json& args) : args_(args) {}

    const nlohmann::json& all() const { return args_; }
    bool ok() const { return refusal_.empty(); }
    // The refusal as a reply: its bare text.
    Result<std::string> failure() const { return reply_error(refusal_); }

protected:
    // The member `key` of the arguments; null when there is none or when the
    // arguments are refused already.
    const nlohmann::json* member(std::string_view key) const;
    // Records `text` as the refusal, unless an earlier one is recorded.
    void refuse(std::string text) {
        if (ok()) refusal_ = std::move(text);
    }

private:
    const nlohmann::json& args_;
    std::string refusal_;
};

// Where autostart lives: the value AUTOSTART_VALUE under the current user's
// RUN_KEY (the test program's control channel reads it back from there).
inline constexpr std::u16string_view RUN_KEY = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::u16string_view AUTOSTART_VALUE = u"Quillon";

// Brings the autostart value under the current user's Run key in line
// with `enabled` (the program's quoted path and " --background", or no value)
// and removes the earlier product's value. Start-up calls it with startWithOs.
// Turning it on fails with the process's no_autostart_text where it has one,
// before the registry is touched.
Outcome set_autostart(RegistryPort& registry, ProcessPort& process, bool enabled);

// Starts the program elevated. On success the services' end_process runs and
// the outcome is a success; otherwise the failure text, and this instance goes on.
Outcome restart_as_admin(CommandServices& services);

}  // namespace quillon
