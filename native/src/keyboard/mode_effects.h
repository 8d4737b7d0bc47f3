// What a change of the keyboard side's state asks to show: decided with
// HOOK_STATE held, shown by announce (ui_tasks.h) once it is released, so that
// no framework call and no task start ever happens under the lock.
//
// Each effect that sets the tray picture carries its tray stamp, taken when
// the effect is decided, under the lock: two changes that race to announce
// still leave the tray showing the later one.
#pragma once

#include <cstdint>
#include <string>

namespace quillon {

// Orders the tray pictures asked for: a later stamp wins.
using TrayStamp = std::uint64_t;

// A new stamp, newer than every stamp taken before in the process; the
// effects below and every other tray update take theirs from it.
TrayStamp take_tray_stamp();

struct ModeEffects {
    enum class Kind : std::uint8_t {
        nothing,
        // A language toggle: the event "language-toggled", the tray picture and
        // the on-screen display, on a worker thread.
        toggled,
        // The effective mode followed the foreground window: the tray picture,
        // on a worker thread.
        followed_foreground,
        // Settings applied by a command: the tray picture and, when the
        // effective mode changed, the on-screen display, on the caller's thread.
        settings_applied,
    };

    Kind kind = Kind::nothing;
    bool vietnamese = true;  // the effective mode after the change
    bool mode_changed = false;
    std::uint64_t tray_stamp = 0;
    std::string osd_position;  // empty unless the on-screen display may show

    bool shows_anything() const { return kind != Kind::nothing; }
};

// The effects of each change, stamped now; the caller holds HOOK_STATE.
ModeEffects language_toggled_effects(bool vietnamese, const std::string& osd_position);
ModeEffects foreground_effects(bool mode_before, bool mode_after);
ModeEffects settings_applied_effects(bool mode_before, bool mode_after, const std::string& osd_position);

}  // namespace quillon
