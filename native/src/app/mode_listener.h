// MODE_LISTENER: one more watcher of the mode besides the tray picture and the
// on-screen display, for a display of the programs on the stand-in desktop
// (the typing pad's [VI]/[EN] mark) that redraws when the mode changes rather
// than at the next key. It hears of every change that announce shows, on the
// thread that made the change, with no lock of the keyboard side held; it
// must return at once and take none of the keyboard side's locks.
#pragma once

#include <functional>
#include <mutex>

namespace quillon {

struct ModeListenerSlot {
    std::mutex mutex;  // taken after every other lock; nothing is taken while held
    std::function<void()> heard;
};

// Installs `heard` in place of the previous listener; an empty one removes it.
void set_mode_listener(std::function<void()> heard);

// Tells the listener, if there is one, that the mode may have changed.
void tell_mode_listener();

}  // namespace quillon
