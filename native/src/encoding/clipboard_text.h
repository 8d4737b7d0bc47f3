// Reading and replacing the clipboard's Unicode text, for the conversion tools.
// Runs on the UI thread; the clipboard is closed again on every path after a
// successful open.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/clipboard.h"

namespace quillon {

// The clipboard's Unicode text in UTF-8, up to its first zero unit and never
// beyond its block; none when the clipboard cannot be opened, holds no Unicode
// text or its block cannot be locked or sized. An unpaired surrogate reads as
// U+FFFD.
std::optional<std::string> read_clipboard_text(ClipboardPort& clipboard);

// Replaces the clipboard's content with `text` as Unicode text; true when the
// clipboard now holds it. The new block is made before the clipboard is emptied,
// so a failure to make it leaves the user's clipboard as it was.
bool write_clipboard_text(ClipboardPort& clipboard, std::string_view text);

}  // namespace quillon
