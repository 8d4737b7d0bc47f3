#include "programs/desktop_clipboard.h"

#include <utility>

#include "platform/posix/child_process.h"
#include "platform/posix/file_dialog.h"
#include "text/utf.h"

namespace quillon {

DesktopClipboard::DesktopClipboard(std::function<void(std::string_view)> tell) : tell_(std::move(tell)) {}

void DesktopClipboard::tell_once(const std::string& line) {
    // std::call_once lets only the first message through, from whichever thread, so later failures
    // stay silent.
    std::call_once(told_, [&] {
        if (tell_) tell_(line);
    });
}

// A desktop clipboard without text (or none at all) leaves the stand-in
// without text too; without a display the stand-in keeps what it has.
void DesktopClipboard::take_desktop_text() {
    if (!has_display()) {
        tell_once(
            "quillon: there is no display (DISPLAY is not set), so the clipboard converter works on a "
            "clipboard of the program's own");
        return;
    }
    const ChildRun run = run_child({"xclip", "-out", "-selection", "clipboard", "-target", "UTF8_STRING"}, {}, true);
    if (!run.started) {
        tell_once("quillon: the clipboard converter needs xclip (" + run.start_error +
                  "; scripts/setup.sh installs it), so it works on a clipboard of the program's own");
        return;
    }
    if (run.exit_status == 0) {
        held_.hold_utf8_text(run.output);
    } else {
        held_.hold_no_text();
    }
}

void DesktopClipboard::give_desktop_text() {
    if (!has_display()) return;
    const std::optional<std::u16string> text = held_.held_text();
    run_child({"xclip", "-in", "-selection", "clipboard"}, text ? utf16_to_utf8(*text) : std::string(), false);
}

bool DesktopClipboard::open() {
    take_desktop_text();
    // Cleared after taking the desktop text, so only calls made while open count.
    changed_ = false;
    return held_.open();
}

bool DesktopClipboard::close() {
    if (changed_) give_desktop_text();
    changed_ = false;
    const bool closed = held_.close();
    // The stand-in records every call for tests; a long run keeps none.
    held_.forget_calls();
    return closed;
}

bool DesktopClipboard::empty() {
    // Emptying alone counts as a change: closing then hands the desktop an empty string.
    changed_ = true;
    return held_.empty();
}

bool DesktopClipboard::set_unicode_text(ClipboardBlock block) {
    const bool set = held_.set_unicode_text(block);
    // A failed set keeps an earlier change marked.
    changed_ = changed_ || set;
    return set;
}

}  // namespace quillon
