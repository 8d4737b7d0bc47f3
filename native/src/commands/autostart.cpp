// Autostart with Windows through the current user's Run key, and the elevated
// restart.
#include <string>

#include "commands/command_body.h"
#include "commands/user_wait.h"
#include "text/utf.h"

namespace quillon {

namespace {

constexpr std::u16string_view EARLIER_AUTOSTART_VALUE = u"Tarrow";

Outcome register_autostart(RegistryPort& registry, RegistryKey key, ProcessPort& process) {
    const Result<std::string> executable = process.executable_path();
    if (!executable.ok()) return Outcome::failure("Cannot get exe path: " + executable.error);
    const std::string command_line = "\"" + *executable.value + "\" --background";
    const long written = registry.set_text_value(key, AUTOSTART_VALUE, utf8_to_utf16(command_line));
    if (written != REGISTRY_OK) return Outcome::failure("RegSetValueExW failed: " + std::to_string(written));
    return {};
}

Outcome unregister_autostart(RegistryPort& registry, RegistryKey key) {
    const long deleted = registry.delete_value(key, AUTOSTART_VALUE);
    if (deleted != REGISTRY_OK && deleted != REGISTRY_NOT_FOUND) {
        return Outcome::failure("RegDeleteValueW failed: " + std::to_string(deleted));
    }
    return {};
}

}  // namespace

Outcome set_autostart(RegistryPort& registry, ProcessPort& process, bool enabled) {
    // Where there is no start with the system, saying so beats a success that
    // starts nothing; turning it off has nothing to refuse.
    if (enabled) {
        std::string refusal = process.no_autostart_text();
        if (!refusal.empty()) return Outcome::failure(std::move(refusal));
    }
    RegistryKey key = 0;
    const long opened = registry.create_user_key(RUN_KEY, key);
    if (opened != REGISTRY_OK) return Outcome::failure("RegCreateKeyExW failed: " + std::to_string(opened));
    registry.delete_value(key, EARLIER_AUTOSTART_VALUE);
    Outcome outcome = enabled ? register_autostart(registry, key, process) : unregister_autostart(registry, key);
    registry.close_key(key);
    return outcome;
}

Outcome restart_as_admin(CommandServices& services) {
    const Result<std::string> executable = services.ports.process->executable_path();
    if (!executable.ok()) return Outcome::failure("Failed to get current executable path: " + executable.error);
    if (services.restart.before_start) services.restart.before_start();
    const std::uintptr_t started = [&] {
        // The elevation prompt waits for the user's answer.
        const UserWait answering;
        return services.ports.process->start_elevated(*executable.value);
    }();
    if (started <= ELEVATED_START_OK_ABOVE) {
        if (services.restart.after_failed_start) services.restart.after_failed_start();
        return Outcome::failure(services.ports.process->start_failure_text(started));
    }
    if (services.restart.end_process) services.restart.end_process();
    return {};
}

Result<std::string> set_autostart_command(CommandServices& services, CommandArgs& args) {
    const bool enabled = args.boolean("enabled");
    if (!args.ok()) return args.failure();
    Outcome outcome = set_autostart(*services.ports.registry, *services.ports.process, enabled);
    if (!outcome.ok()) return reply_error(std::move(outcome.error));
    return reply_null();
}

Result<std::string> is_running_as_admin_command(CommandServices& services, CommandArgs&) {
    return reply_value(services.ports.process->is_elevated());
}

// On success the shell's end_process has ended (or is ending) the process; a
// shell whose exit returns gets null, which the ending process never delivers.
Result<std::string> restart_as_admin_command(CommandServices& services, CommandArgs&) {
    Outcome outcome = restart_as_admin(services);
    if (!outcome.ok()) return reply_error(std::move(outcome.error));
    return reply_null();
}

}  // namespace quillon
