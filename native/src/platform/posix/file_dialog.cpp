/*
 * Shows the desktop's file dialogs by running zenity through run_child and turning its exit status
 * and printed path into an answer. choose_file checks in turn whether quitting has begun, whether
 * there is a display and whether zenity could start, and each of these ends as cancelled. The
 * shared ChildEnding lets end_dialogs end a zenity that is waiting for a person. Explanations
 * reach the terminal through a single call_once, so only the first problem of a run is told.
 */
#include "platform/posix/file_dialog.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace quillon {

namespace {

// zenity's exit status when the user closed the dialog without choosing.
constexpr int ZENITY_CANCELLED = 1;

FileDialogAnswer cancelled() { return FileDialogAnswer{FileDialogAnswer::Kind::cancelled, {}, 0}; }

}  // namespace

bool has_display() {
    // An empty value counts as unset.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') return true;
    }
    return false;
}

std::vector<std::string> zenity_arguments(FileDialogKind kind, FileDialogFilter filter) {
    std::vector<std::string> args{"zenity", "--file-selection"};
    if (kind == FileDialogKind::save) {
        args.insert(args.end(), {"--save", "--confirm-overwrite", "--title=Quillon: lưu file"});
    } else {
        args.emplace_back("--title=Quillon: chọn file");
    }
    // zenity separates the patterns of a filter with spaces.
    const FileTypeFilter type = file_dialog_file_type(kind, filter);
    // For example, patterns "*.a;*.b" give "--file-filter=<description> | *.a *.b".
    std::string patterns(type.patterns);
    for (char& c : patterns) {
        if (c == ';') c = ' ';
    }
    args.push_back("--file-filter=" + std::string(type.description) + " | " + patterns);
    args.emplace_back("--file-filter=All Files | *");
    return args;
}

ZenityFileDialogs::ZenityFileDialogs(std::function<void(std::string_view)> tell) : tell_(std::move(tell)) {}

// told_ is spent even when tell_ is empty, so a missing callback also silences every later
// message.
void ZenityFileDialogs::tell_once(const std::string& line) {
    std::call_once(told_, [&] {
        if (tell_) tell_(line);
    });
}

void ZenityFileDialogs::end_dialogs() { ending_.end(); }

FileDialogAnswer ZenityFileDialogs::choose_file(FileDialogKind kind, FileDialogFilter filter) {
    if (ending_.ended()) return cancelled();
    if (!has_display()) {
        tell_once(
            "quillon: there is no display (DISPLAY is not set), so the file dialogs of the settings page "
            "answer as cancelled");
        return cancelled();
    }
    // Empty input closes zenity's standard input at once; its output is read, and ending_ puts it
    // in a group of its own.
    const ChildRun run = run_child(zenity_arguments(kind, filter), {}, true, &ending_);
    // Checked again after the run: a zenity ended by end_dialogs dies of SIGTERM with exit_status
    // -1, which must answer as cancelled, not as failed.
    if (ending_.ended()) return cancelled();
    if (!run.started) {
        tell_once("quillon: the file dialogs need zenity (" + run.start_error +
                  "; scripts/setup.sh installs it), so they answer as cancelled");
        return cancelled();
    }
    if (run.exit_status == ZENITY_CANCELLED) return cancelled();
    std::string path = run.output;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    if (run.exit_status != 0 || path.empty()) {
        // A signal's exit_status of -1 becomes 4294967295 in the uint32 field.
        return FileDialogAnswer{FileDialogAnswer::Kind::failed, {}, static_cast<std::uint32_t>(run.exit_status)};
    }
    return FileDialogAnswer{FileDialogAnswer::Kind::chosen, std::move(path), 0};
}

}  // namespace quillon
