/*
 * Claims a named system-wide mutex so that only one copy runs, with a bounded wait for a departing
 * copy, and holds a second named mutex as the restart mark. The claimed handle is not stored, so
 * it stays open until the process ends. The restart mark's handle is the only state the object
 * keeps. claim_within repeats claim until it stops reporting another copy or its time runs out.
 */
#include "platform/win32/single_instance_win32.h"

#include <windows.h>

#include <thread>

#include "platform/win32/win32_text.h"

namespace quillon {

namespace {

constexpr const char* INSTANCE_MUTEX_NAME = "Global\\Quillon_SingleInstance_Mutex";
constexpr const char* RESTART_MARK_NAME = "Global\\Quillon_Restarting_Mark";
// How often a waiting copy looks again for the mutex: the holder gives no
// signal when it ends, only its mutex goes.
constexpr std::chrono::milliseconds CLAIM_RETRY{50};

class Win32SingleInstance final : public SingleInstancePort {
public:
    InstanceClaim claim() override {
        const std::wstring name = to_wide(std::string_view(INSTANCE_MUTEX_NAME));
        HANDLE handle = CreateMutexW(nullptr, FALSE, name.c_str());
        if (handle == nullptr) return InstanceClaim::failed;
        // CreateMutexW also succeeds when the name exists. Only GetLastError reveals an earlier
        // holder, and the extra handle is closed.
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(handle);
            return InstanceClaim::another_runs;
        }
        // Kept open, never released: the mutex lives exactly as long as this process.
        return InstanceClaim::first;
    }

    // Retries every 50 ms until the claim gives first or failed, or the deadline passes. A 200 ms
    // bound tries at about 0, 50, 100, 150 and 200 ms and then returns another_runs. A zero bound
    // tries once.
    InstanceClaim claim_within(std::chrono::milliseconds bound) override {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        for (;;) {
            const InstanceClaim claimed = claim();
            if (claimed != InstanceClaim::another_runs || std::chrono::steady_clock::now() >= deadline) {
                return claimed;
            }
            std::this_thread::sleep_for(CLAIM_RETRY);
        }
    }

    bool restart_marked() override {
        const std::wstring name = to_wide(std::string_view(RESTART_MARK_NAME));
        // The mark is seen only while some process keeps it open. The brief handle here is closed
        // at once, so looking never keeps the mark alive.
        HANDLE handle = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
        if (handle == nullptr) return false;
        CloseHandle(handle);
        return true;
    }

    bool mark_restarting() override {
        // A repeated mark reuses the open handle rather than creating another.
        if (restart_mark_ != nullptr) return true;
        const std::wstring name = to_wide(std::string_view(RESTART_MARK_NAME));
        restart_mark_ = CreateMutexW(nullptr, FALSE, name.c_str());
        return restart_mark_ != nullptr;
    }

    void clear_restart_mark() override {
        if (restart_mark_ == nullptr) return;
        CloseHandle(restart_mark_);
        restart_mark_ = nullptr;
    }

private:
    HANDLE restart_mark_ = nullptr;
};

}  // namespace

SingleInstancePort& win32_single_instance() {
    static Win32SingleInstance instance;
    return instance;
}

}  // namespace quillon
