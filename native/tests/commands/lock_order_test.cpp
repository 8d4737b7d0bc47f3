// Commands take AppState, then HOOK_STATE, then the debug log's buffer; the
// hook thread takes only the last two. Commands and typing with language
// toggles on the hook thread at the same time therefore always finish.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/keyboard_fixture.h"
#include "commands/commands.h"
#include "testing/standin/file_dialog.h"
#include "testing/standin/file_system.h"
#include "testing/standin/process.h"

namespace quillon {
namespace {

class CommandLockOrderTest : public KeyboardSideTest {};

TEST_F(CommandLockOrderTest, CommandsAndTheHookThreadNeverWaitForEachOther) {
    start();
    StandinFileSystem files;
    StandinFileDialogs dialogs;
    StandinProcess process;
    Ports ports = desk.ports();
    ports.files = &files;
    ports.file_dialogs = &dialogs;
    ports.process = &process;
    AppState app_state;
    app_state.settings = default_settings();
    CommandServices context{app_state, ports};

    std::atomic<bool> done{false};
    std::thread commands([&] {
        for (int round = 0; round < 200; ++round) {
            dispatch_command(context, "save_settings", R"({"newSettings":{"enabled":true}})");
            dispatch_command(context, "toggle_language", "{}");
            dispatch_command(context, "add_abbreviation", R"({"trigger":"a","replacement":"b"})");
            dispatch_command(context, "delete_abbreviation", R"({"index":3})");
            dispatch_command(context, "get_vietnamese_mode", "{}");
            dispatch_command(context, "log_js", R"({"msg":"round"})");
            dispatch_command(context, "get_debug_logs", "{}");
        }
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!done && std::chrono::steady_clock::now() < deadline) play("vieetj {Ctrl+Shift}");
    if (!done) {
        ADD_FAILURE() << "the commands did not finish: a lock is taken out of order";
        std::abort();  // a deadlocked thread cannot be joined
    }
    commands.join();
    EXPECT_EQ(app_state.settings.abbreviations.size(), default_settings().abbreviations.size());
}

}  // namespace
}  // namespace quillon
