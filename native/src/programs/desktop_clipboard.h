// The desktop's clipboard for quillon on Linux, through xclip. While the
// program has the clipboard open a stand-in clipboard holds its text with the
// Windows rules the clipboard functions expect: opening takes the desktop's
// text in, and closing after a change hands the new text to the desktop.
// Where xclip cannot reach a display, the clipboard is the program's own and
// the terminal is told so once.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/clipboard.h"
#include "testing/standin/clipboard.h"

namespace quillon {

class DesktopClipboard final : public ClipboardPort {
public:
    explicit DesktopClipboard(std::function<void(std::string_view line)> tell);

    bool open() override;
    bool close() override;
    ClipboardBlock unicode_text() override { return held_.unicode_text(); }
    bool empty() override;
    bool set_unicode_text(ClipboardBlock block) override;
    ClipboardBlock allocate_block(std::size_t bytes) override { return held_.allocate_block(bytes); }
    std::size_t block_size(ClipboardBlock block) override { return held_.block_size(block); }
    void* lock_block(ClipboardBlock block) override { return held_.lock_block(block); }
    void unlock_block(ClipboardBlock block) override { held_.unlock_block(block); }
    void free_block(ClipboardBlock block) override { held_.free_block(block); }

private:
    void take_desktop_text();
    void give_desktop_text();
    void tell_once(const std::string& line);

    StandinClipboard held_;
    bool changed_ = false;
    std::function<void(std::string_view)> tell_;
    std::once_flag told_;
};

}  // namespace quillon
