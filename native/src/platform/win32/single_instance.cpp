/*
 * Claims a named system-wide mutex so that only one copy runs, and keeps a second named mutex as a
 * restart mark that other copies can see. Once claimed, the instance mutex stays in held_. The
 * mark exists while restart_mark_ is open. Destroying the object first clears the mark, then
 * closes the held mutex.
 */
#include "platform/win32/single_instance.h"

#include <windows.h>

#include <string>

#include "platform/win32/text.h"

namespace quillon {

namespace {

class Win32SingleInstance final : public SingleInstancePort {
public:
    Win32SingleInstance(std::string_view mutex_name, std::string_view mark_name)
        : mutex_name_(to_wide(mutex_name)), mark_name_(to_wide(mark_name)) {}
    ~Win32SingleInstance() override {
        clear_restart_mark();
        if (held_ != nullptr) CloseHandle(held_);
    }
    Win32SingleInstance(const Win32SingleInstance&) = delete;
    Win32SingleInstance& operator=(const Win32SingleInstance&) = delete;

    InstanceClaim claim() override {
        // A repeated claim by the holder succeeds without asking the system again.
        if (held_ != nullptr) return InstanceClaim::first;
        HANDLE handle = CreateMutexW(nullptr, FALSE, mutex_name_.c_str());
        if (handle == nullptr) return InstanceClaim::failed;
        // CreateMutexW also succeeds when the name exists, handing back the existing mutex. Only
        // GetLastError tells that another copy made it first, and this extra handle is closed.
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(handle);
            return InstanceClaim::another_runs;
        }
        // Never released: the mutex lives exactly as long as this process.
        held_ = handle;
        return InstanceClaim::first;
    }

    bool restart_marked() override {
        if (restart_mark_ != nullptr) return true;
        // The mark exists only while some process keeps it open. Opening it briefly is enough to
        // know, and the handle is closed at once.
        HANDLE handle = OpenMutexW(SYNCHRONIZE, FALSE, mark_name_.c_str());
        if (handle == nullptr) return false;
        CloseHandle(handle);
        return true;
    }

    bool mark_restarting() override {
        // The handle is kept open to keep the mark alive; later calls reuse it rather than making
        // another.
        if (restart_mark_ == nullptr) restart_mark_ = CreateMutexW(nullptr, FALSE, mark_name_.c_str());
        return restart_mark_ != nullptr;
    }

    void clear_restart_mark() override {
        if (restart_mark_ == nullptr) return;
        CloseHandle(restart_mark_);
        restart_mark_ = nullptr;
    }

private:
    std::wstring mutex_name_;
    std::wstring mark_name_;
    HANDLE held_ = nullptr;
    HANDLE restart_mark_ = nullptr;
};

}  // namespace

SingleInstancePort& win32_single_instance() {
    static auto* const instance = new Win32SingleInstance(INSTANCE_MUTEX_NAME, RESTART_MARK_NAME);
    return *instance;
}

std::unique_ptr<SingleInstancePort> make_win32_single_instance(std::string_view mutex_name,
                                                               std::string_view mark_name) {
    // Each object holds its own handles under the given names, independent of the program's own
    // instance.
    return std::make_unique<Win32SingleInstance>(mutex_name, mark_name);
}

}  // namespace quillon
