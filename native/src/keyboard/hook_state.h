// The keyboard side's one piece of mutable state: HookState (the hook's own
// settings copy and engine, the current word three ways, the previous word,
// the recent characters, the key sets, the application class, the mode and
// the hotkey flags), the lock HOOK_STATE around it with its damaged mark, and
// the operations on the state that the hook procedures, the hotkey and the
// composition driver share. The process-wide values around it (counters, hook
// handles, now_ms) are in "hook/keyboard_side_parts.h"; the
// entry points for the rest of the program in "hook/keyboard_side.h".
//
// Every read or write of a HookState happens with HOOK_STATE held: take it
// with lock_hook_state() (keyboard_side_parts.h) and pass the state on. Nothing
// here shows anything: a change of mode returns its ModeEffects, which the
// caller announces once the lock is released.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "english/english.h"
#include "keyboard/mode_effects.h"
#include "keyboard/word_spelling.h"
#include "settings/settings.h"
#include "telex/engine.h"
#include "telex/typing_engine.h"

namespace quillon {

// A Win32 window handle carried as an integer, so that the portable core
// needs no <windows.h>; 0 is no window.
using WindowHandle = std::uintptr_t;

// Classification of the foreground application, set as a whole when the
// foreground window changes.
struct AppClass {
    bool pass_through = false;  // every key event of the application passes untouched
    bool browser = false;       // a pre-character is typed before backspaces
    bool terminal = false;      // no automatic capitalisation
    bool in_game = false;       // the in-game rule of the effective mode applies

    bool operator==(const AppClass&) const = default;
};

enum class HotkeyMode : std::uint8_t { CtrlShift = 0, AltShift = 1, CtrlSpace = 2 };

// Only the exact texts "Ctrl+Space" and "Alt+Shift" choose those two; every
// other text (the page's "None", the empty text, other spellings) is Ctrl+Shift.
HotkeyMode parse_hotkey_mode(std::string_view toggle_language);

// A set of virtual-key codes 0..255 in four 64-bit words; never allocates.
struct KeySet {
    std::array<std::uint64_t, 4> words{};

    bool contains(std::uint16_t vk) const;
    void insert(std::uint16_t vk);
    // Removes the key and tells whether it was there.
    bool remove(std::uint16_t vk);
    bool empty() const;
    // Calls visit(vk) for every key in the set, in ascending order; visit may
    // remove the key it is given.
    template <typename Visit>
    void for_each(Visit visit) const {
        for (std::uint16_t word = 0; word < 4; ++word) {
            std::uint64_t bits = words[word];
            while (bits != 0) {
                const int bit = std::countr_zero(bits);
                bits &= bits - 1;
                visit(static_cast<std::uint16_t>(word * 64 + bit));
            }
        }
    }

    bool operator==(const KeySet&) const = default;
};

// The last RECENT_CHARS_CAPACITY characters typed, oldest first, in a fixed
// ring: recording a character never allocates.
inline constexpr std::size_t RECENT_CHARS_CAPACITY = 96;

struct RecentChars {
    std::array<char32_t, RECENT_CHARS_CAPACITY> ring{};
    std::size_t first = 0;  // index of the oldest character
    std::size_t count = 0;

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    // The i-th character, oldest first.
    char32_t at(std::size_t i) const { return ring[(first + i) % RECENT_CHARS_CAPACITY]; }
    // Drops the oldest character first when the ring is full.
    void push(char32_t c);
    // Removes and returns the newest character, if any.
    std::optional<char32_t> pop_newest();
    void clear();
    // Copies the characters oldest first into `out` and returns them there;
    // the calculator reads the ring this way without heap memory.
    std::u32string_view copy_to(std::span<char32_t, RECENT_CHARS_CAPACITY> out) const;
};

// The keys of one modifier pair that the hook saw go down and not yet up:
// the modifier is down while either is. The unspecific code (vk::shift and
// the like, as other programs may send it) counts as the left key. A key
// already held when the state was created, on a side not known, counts until
// the first release of either key of the pair.
// One bit a side, so that "the modifier is down" is one test per key.
struct PairKeysDown {
    enum Side : std::uint8_t { LEFT = 1, RIGHT = 2, UNKNOWN_SIDE = 4 };
    std::uint8_t sides = 0;

    bool held(Side side) const { return (sides & side) != 0; }
    void set(Side side, bool down) { sides = static_cast<std::uint8_t>(down ? sides | side : sides & ~side); }
    bool any() const { return sides != 0; }
};

// The modifiers as the hook has seen them, from their own key events and from
// the keyboard state whenever it may be trusted: a modifier is down while a
// key of its pair is. The Windows keys and Caps Lock ride along.
struct Modifiers {
    PairKeysDown ctrl;
    PairKeysDown shift;
    PairKeysDown alt;
    bool win_down = false;  // a Windows key was held at the last non-modifier key-down
    // Caps Lock as the keys typed so far leave it, and whether its key is
    // down: ahead of the keyboard state while a Caps Lock event waits behind
    // own input in flight, and set from the keyboard state whenever nothing
    // is on its way.
    bool caps_lock_on = false;
    bool caps_lock_key_down = false;

    bool ctrl_down() const { return ctrl.any(); }
    bool shift_down() const { return shift.any(); }
    bool alt_down() const { return alt.any(); }
    // The Windows keys do not count: a hotkey hold ends when these are up.
    bool all_up() const { return !ctrl_down() && !shift_down() && !alt_down(); }
};

// Which modifiers the keyboard reports held, and whether Caps Lock is on,
// when the state is created.
struct ModifiersHeld {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool caps_lock = false;
};

// The room every word buffer reserves when the state is created, so that
// typing a word of usual length never allocates.
inline constexpr std::size_t WORD_CAPACITY = 64;

// The word being typed, three ways. Whatever belongs to the current word
// joins this group, and clear() forgets all of it.
struct CurrentWord {
    std::string raw_keys;               // keys typed for the word (UTF-8)
    std::string engine_output;          // the engine's Unicode word for raw_keys
    WordWalk walk;                      // the engine's walk of raw_keys, so a key costs one step
    std::string on_screen;              // the word as shown, in the output encoding
    std::uint64_t on_screen_chars = 0;  // the characters (scalar values) of on_screen
    // The keys that spell on_screen, character by character, while the output
    // is Unicode (the screen's word is then the engine's): a Backspace reads
    // the shortened word's keys here. Empty in other encodings.
    SpelledWord spelled;

    void reserve();
    void clear();
};

// The last committed word, kept so that Backspace can bring it back.
struct PreviousWord {
    std::string text;  // as shown
    std::string raw;   // its raw keys; empty when Backspace touched it
    std::uint64_t terminators_since = 0;

    void reserve();
    void clear();
};

// Automatic capitals: whether the next word starts with one, and whether the
// current word got its capital that way (Backspace over it gives the capital
// back to the next word). Both outlive a reset of the word: only a change of
// window or the words typed move them.
struct Capitals {
    bool capitalize_next = true;
    bool auto_capitalized = false;
};

// What the words typed before leave for the next one, besides the previous
// word itself: how the last one ended, what Backspace did to the current one
// and the previous word's language. Forgotten whole, with the previous word,
// whenever the word's place on screen is no longer known.
struct WordContext {
    char32_t last_terminator = U' ';         // the character that ended the previous word
    bool sentence_end = false;               // ... and whether it ended a sentence
    bool word_broken_by_backspace = false;   // no word-end expansion for this word
    bool word_rebuilt_by_backspace = false;  // no word-end expansion for this word
    WordLanguage prev_word_language = WORD_UNDECIDED;
};

// One hold of the hotkey's modifiers: armed once the pair is held, spoiled
// by any other key or a click, fired once per hold. Cleared when every
// modifier is up, which starts the next hold.
struct HotkeyHold {
    bool armed = false;
    bool interrupted = false;
    bool fired = false;

    void clear() { *this = HotkeyHold{}; }
};

// What the hook did with each key's press, so that its release gets the same
// treatment, and what it is still owed by the keyboard state.
struct KeyRecords {
    KeySet swallowed;  // key-down swallowed: its key-up is swallowed too
    KeySet passed;     // key-down passed on after composition
    KeySet deferred;   // held back and injected again behind own input
    // Released by a key-up sent again behind own input, until the keyboard
    // state shows the key up (the key's next press ends it too).
    KeySet releases_sent;
    // Keys whose press went out again behind own input that was then written
    // off: the press may still arrive, at any time. Whenever the keyboard
    // state shows one down with nothing in flight and the user not holding
    // it, its release is sent, and its releases go behind own input.
    KeySet late_presses_watched;
    KeySet extended_keys;  // keys last seen with the extended flag, to send their release alike
};

// Buffers the decision under HOOK_STATE fills and reads within one key: they
// keep their room from key to key, so that the usual key allocates nothing.
struct ScratchBuffers {
    std::string word;          // the engine's answer for the word with the new key
    std::string encoded;       // that answer in the output encoding
    std::string rebuilt;       // the engine's answer for keys rebuilt from the screen
    std::string rebuilt_keys;  // those keys, until they take the word's place
    std::string committed;     // a committed word in the output encoding

    void reserve();
};

// A settings copy with the engine built from it. Building the engine takes
// time on a long abbreviation table (a second and more for a million
// entries), so it is made before HOOK_STATE is taken, and the pair it
// replaces is dropped after the lock is released: keys never wait for either.
struct PreparedSettings {
    QuillonSettings settings;
    TypingEngine engine;  // built from settings_for_engine of `settings`
};

// Takes the settings over and builds their engine; takes no lock.
PreparedSettings prepare_settings(QuillonSettings settings);

// The keyboard side's state, grouped by what each part holds; see each user
// for who changes what.
struct HookState {
    QuillonSettings settings;  // the keyboard side's own copy
    TypingEngine engine;       // built from a copy of `settings`
    CurrentWord word;
    PreviousWord previous;
    WordContext word_context;
    Capitals capitals;
    RecentChars recent_chars;
    ScratchBuffers scratch;
    KeyRecords keys;
    Modifiers modifiers;
    WindowHandle last_foreground = 0;
    AppClass app_class;
    bool vietnamese_mode = true;  // the mode before the in-game rule
    bool game_override = false;
    HotkeyMode hotkey_mode = HotkeyMode::CtrlShift;
    HotkeyHold hotkey_hold;

    // Takes the settings over; the engine is built from a copy.
    static HookState create(QuillonSettings settings, ModifiersHeld held);
    static HookState create(PreparedSettings prepared, ModifiersHeld held);
};

// HOOK_STATE: the one lock around the one HookState of the process. The state
// is absent until the keyboard side starts and then lives as long as the lock.
// `damaged` is set when a holder ends abnormally (an exception leaves the
// guard's scope); see each entry point for what it does then.
struct HookStateLock {
    std::mutex mutex;
    std::optional<HookState> state;
    bool damaged = false;
};

// Holds HOOK_STATE for its lifetime. Leaving its scope through an exception
// sets the damaged mark before the lock is released.
class HookStateGuard {
public:
    explicit HookStateGuard(HookStateLock& lock);
    ~HookStateGuard();
    HookStateGuard(const HookStateGuard&) = delete;
    HookStateGuard& operator=(const HookStateGuard&) = delete;

    bool exists() const { return lock_.state.has_value(); }
    bool damaged() const { return lock_.damaged; }
    void mark_damaged() { lock_.damaged = true; }
    void clear_damage() { lock_.damaged = false; }
    // Only when exists().
    HookState& state() { return *lock_.state; }
    // The state, with the damage a failed holder left repaired first: the
    // current word and the memory of the previous one are forgotten (the
    // screen may no longer show them) and the mark cleared. Every entry point
    // that changes the state goes through here, so that a failed keystroke
    // costs the user neither a key, a saved setting nor a toggle. Null before
    // the state exists.
    HookState* repaired_state();
    // Creates the state when it does not exist yet; returns it.
    HookState& create_if_absent(PreparedSettings prepared, ModifiersHeld held);

private:
    HookStateLock& lock_;
    std::unique_lock<std::mutex> hold_;
    int exceptions_at_entry_;
};

// ---- Operations on a state whose lock the caller holds ----

// Puts the prepared settings copy and engine in place, parses the hotkey,
// forces a new classification at the next key and empties the current word.
// The mode follows the new `enabled` only when it differs from the previous
// copy's. `prepared` comes back holding the replaced copy and engine, for
// the caller to drop once the lock is released.
void apply_settings(HookState& state, PreparedSettings& prepared);
// The same, building the engine here: only where nobody waits for the lock.
void apply_settings(HookState& state, QuillonSettings settings);

// Flips the language as the hotkey does (or the in-game override) and resets
// the word; returns the toggle's effects, the effective mode among them.
ModeEffects toggle_mode(HookState& state);

// Applies settings saved by a command (apply_settings, `prepared` exchanged
// alike); returns what to show: the tray picture, and the on-screen display
// when the effective mode changed.
ModeEffects apply_saved_settings(HookState& state, PreparedSettings& prepared);

// Forgets the current word, the previous one and the word's context; keeps
// everything else: the capitals, the application and its mode, the key
// records, the modifiers, the hotkey hold and the recent characters.
void reset_composition(HookState& state);

// The current word's three forms and its count on screen, emptied.
void clear_current_word(HookState& state);

// The previous word can no longer be brought back by Backspace.
void forget_previous_word(HookState& state);

// Terminals take no automatic capitals.
bool auto_capitalisation_applies(const HookState& state);

// The mode the user sees: off in a game with disableInGames unless the
// in-game override is on.
bool effective_vietnamese_mode(const HookState& state);
// The same in an application of class `app` with the in-game override
// `game_override`, for an application not yet classified into the state.
bool effective_vietnamese_mode(const HookState& state, const AppClass& app, bool game_override);

void push_recent_char(HookState& state, char32_t c);

}  // namespace quillon
