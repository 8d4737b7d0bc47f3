#include <windows.h>

#include <vector>

#include "platform/win32/ports.h"

namespace quillon {

namespace {

class Win32Input final : public InputPort {
public:
    std::uint32_t send_input(std::span<const KeyInputRecord> records) override {
        // Only the hook thread sends; the buffer keeps its room between
        // sends, so a batch allocates only when it is the longest yet.
        thread_local std::vector<INPUT> batch;
        batch.clear();
        for (const KeyInputRecord& record : records) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = record.vk;
            input.ki.wScan = record.scan;
            input.ki.dwFlags = record.flags;
            input.ki.time = record.time;
            input.ki.dwExtraInfo = static_cast<ULONG_PTR>(record.extra_info);
            batch.push_back(input);
        }
        if (batch.empty()) return 0;
        return SendInput(static_cast<UINT>(batch.size()), batch.data(), sizeof(INPUT));
    }
};

}  // namespace

InputPort& win32_input() {
    static Win32Input input;
    return input;
}

}  // namespace quillon
