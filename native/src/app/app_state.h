// AppState: the settings held for the commands, behind one lock. The lock is
// taken before HOOK_STATE and never by the keyboard side. `poisoned` is set
// when an exception leaves a holder and stays set.
#pragma once
#include <mutex>
#include "settings/settings.h"
namespace quillon {
struct AppState {
    std::mutex mutex;
    bool poisoned = false;
    QuillonSettings settings;
};
}  // namespace quillon
