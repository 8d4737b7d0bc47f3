/*
 * Keeps the keyboard hook's shared state and the operations on it: a 256-key bitset for key holds,
 * a ring of recent characters, building HookState and replacing its settings, the language toggle
 * with its in-game override, and the word and composition resets. Every caller reaches the state
 * through a HookStateGuard, which holds the lock's mutex for its lifetime and marks the state
 * damaged when an exception leaves while it is alive. The two command entry points here repair a
 * damaged state by resetting composition before they act. The mode query answers true when there
 * is no state or it is damaged.
 */
#include "platform/windows_input/hook_state.h"

#include <exception>
#include <utility>

#include "platform/input_codes.h"
#include "platform/windows_input/app_handle.h"
#include "platform/windows_input/debug_log.h"
#include "platform/windows_input/keyboard_context.h"
#include "platform/windows_input/osd.h"
#include "platform/windows_input/tray_icon.h"
#include "platform/windows_input/ui_tasks.h"

namespace quillon {

namespace {

// Room for a long word, so that typing one does not grow the strings key by key.
constexpr std::size_t WORD_CAPACITY = 64;

// The in-game rule holds only when the foreground application was classed a game and the user's
// setting disables typing in games; while it holds, game_override decides the effective mode.
bool in_game_rule_applies(const HookState& state) {
    return state.app_class.in_game && state.settings.disableInGames;
}

// What the keyboard hook does on finding HOOK_STATE damaged; the two command
// entry points do the same, so that a failed keystroke does not cost the user
// a saved setting or a toggle.
void recover_if_damaged(HookStateGuard& guard) {
    // Only the composition is reset: settings, mode and modifier tracking are kept, and clearing
    // the mark lets later guards treat the state as whole again.
    if (guard.damaged()) {
        reset_composition(guard.state());
        guard.clear_damage();
    }
}

}  // namespace

// The comparison is exact and case-sensitive, so any other string, an empty or misspelt one
// included, gives Ctrl+Shift.
HotkeyMode parse_hotkey_mode(std::string_view toggle_language) {
    if (toggle_language == "Ctrl+Space") return HotkeyMode::CtrlSpace;
    if (toggle_language == "Alt+Shift") return HotkeyMode::AltShift;
    return HotkeyMode::CtrlShift;
}

// Four 64-bit words cover virtual keys 0 to 255, so a code of 256 or above is never a member:
// insert ignores it and remove reports false. For example, vk 65 lives in words[1] at bit 1.
bool KeySet::contains(std::uint16_t vk) const {
    return vk < 256 && (words[vk / 64] >> (vk % 64) & 1U) != 0;
}

void KeySet::insert(std::uint16_t vk) {
    if (vk < 256) words[vk / 64] |= std::uint64_t{1} << (vk % 64);
}

// The return value tells the key-up logic whether this hold had been recorded in this set.
bool KeySet::remove(std::uint16_t vk) {
    const bool was_there = contains(vk);
    if (was_there) words[vk / 64] &= ~(std::uint64_t{1} << (vk % 64));
    return was_there;
}

bool KeySet::empty() const {
    return words[0] == 0 && words[1] == 0 && words[2] == 0 && words[3] == 0;
}

// When the ring is full, the oldest character is dropped by advancing first before the write. For
// example, with capacity C full and first 0, first becomes 1 and count C-1, and the new character
// lands at (1 + C-1) % C = 0, the slot that held the oldest character.
void RecentChars::push(char32_t c) {
    if (count == RECENT_CHARS_CAPACITY) {
        first = (first + 1) % RECENT_CHARS_CAPACITY;
        --count;
    }
    ring[(first + count) % RECENT_CHARS_CAPACITY] = c;
    ++count;
}

// Taking from the newest end lets a backspace undo the last recorded character; an empty ring
// gives nullopt.
std::optional<char32_t> RecentChars::pop_newest() {
    if (count == 0) return std::nullopt;
    --count;
    return ring[(first + count) % RECENT_CHARS_CAPACITY];
}

// The stored characters are not wiped; with count at zero they can no longer be reached.
void RecentChars::clear() {
    first = 0;
    count = 0;
}

// The returned view points into out, so it stays valid only as long as the caller's buffer does.
std::u32string_view RecentChars::copy_to(std::span<char32_t, RECENT_CHARS_CAPACITY> out) const {
    for (std::size_t i = 0; i < count; ++i) out[i] = at(i);
    return std::u32string_view(out.data(), count);
}

// enabled and the hotkey are read, and the engine is built from a clone, before the settings are
// moved into the state. The modifier flags start from the keys physically held, so that a modifier
// already down at install is released cleanly.
HookState HookState::create(QuillonSettings settings, ModifiersHeld held) {
    TypingEngine engine = TypingEngine::create(settings.clone());
    const bool enabled = settings.enabled;
    const HotkeyMode hotkey = parse_hotkey_mode(settings.hotkey.toggleLanguage);
    HookState state;
    state.settings = std::move(settings);
    state.engine = std::move(engine);
    state.vietnamese_mode = enabled;
    state.hotkey_mode = hotkey;
    state.ctrl_down = held.ctrl;
    state.shift_down = held.shift;
    state.alt_down = held.alt;
    for (std::string* text : {&state.raw_keys, &state.engine_output, &state.on_screen,
                              &state.prev_word_text, &state.prev_word_raw}) {
        text->reserve(WORD_CAPACITY);
    }
    state.word_walk.raw.reserve(WORD_CAPACITY);
    return state;
}

// The count of exceptions already in flight at construction lets the destructor blame only an
// exception thrown while this guard lived, not one that was already unwinding when it was made.
HookStateGuard::HookStateGuard(HookStateLock& lock)
    : lock_(lock), hold_(lock.mutex), exceptions_at_entry_(std::uncaught_exceptions()) {}

HookStateGuard::~HookStateGuard() {
    if (std::uncaught_exceptions() > exceptions_at_entry_) lock_.damaged = true;
}

// An existing state is kept as it is, and the given settings and modifiers are then ignored.
HookState& HookStateGuard::create_if_absent(QuillonSettings settings, ModifiersHeld held) {
    if (!lock_.state) lock_.state.emplace(HookState::create(std::move(settings), held));
    return *lock_.state;
}

// The mode follows the new settings only when enabled itself changed, so a mode toggled by hotkey
// survives an update that leaves enabled as it was. A last_foreground of zero makes the next key
// classify the foreground application again.
void apply_settings(HookState& state, QuillonSettings settings) {
    if (settings.enabled != state.settings.enabled) state.vietnamese_mode = settings.enabled;
    state.engine = TypingEngine::create(settings.clone());
    state.hotkey_mode = parse_hotkey_mode(settings.hotkey.toggleLanguage);
    state.settings = std::move(settings);
    state.last_foreground = 0;
    clear_current_word(state);
}

// Outside the game rule the mode flips and settings.enabled follows it. In a game with the mode
// on, only the override flips: from on with the override false (effective off), a toggle sets the
// override true (effective on). The result is the effective mode, which is also what the toggle
// task is given.
bool toggle_mode(HookState& state) {
    if (!in_game_rule_applies(state)) {
        state.vietnamese_mode = !state.vietnamese_mode;
        state.settings.enabled = state.vietnamese_mode;
    } else if (state.vietnamese_mode) {
        // The override flips the effective mode; the mode itself stays on.
        state.game_override = !state.game_override;
    } else {
        // Off in a game: switch on for good, and let the override show it here.
        state.game_override = true;
        state.vietnamese_mode = true;
        state.settings.enabled = true;
    }
    reset_composition(state);
    const bool effective = effective_vietnamese_mode(state);
    if (const std::optional<AppHandle> app = app_handle()) {
        start_language_toggled_task(*app, state.settings.osdPosition, effective);
    }
    return effective;
}

void clear_current_word(HookState& state) {
    state.raw_keys.clear();
    reset_word_walk(state.word_walk);
    state.engine_output.clear();
    state.on_screen.clear();
    state.on_screen_chars = 0;
}

// The previous word and the count of terminators since it are forgotten, which is separate from
// clearing the word still being typed.
void forget_previous_word(HookState& state) {
    state.prev_word_text.clear();
    state.prev_word_raw.clear();
    state.terminators_since_word = 0;
}

bool auto_capitalisation_applies(const HookState& state) {
    return state.settings.autoCapitalize && !state.app_class.terminal;
}

// Drops both the current and the previous word and restores the state of a fresh start, as if a
// space had just been typed outside any sentence ending.
void reset_composition(HookState& state) {
    clear_current_word(state);
    forget_previous_word(state);
    state.last_terminator = U' ';
    state.sentence_end = false;
    state.word_broken_by_backspace = false;
    state.word_rebuilt_by_backspace = false;
    state.prev_word_language = WORD_UNDECIDED;
}

bool effective_vietnamese_mode(const HookState& state) {
    if (!state.vietnamese_mode) return false;
    return in_game_rule_applies(state) ? state.game_override : true;
}

void push_recent_char(HookState& state, char32_t c) { state.recent_chars.push(c); }

bool is_shift_key(std::uint16_t key) { return key == vk::shift || key == vk::lshift || key == vk::rshift; }
bool is_ctrl_key(std::uint16_t key) { return key == vk::control || key == vk::lcontrol || key == vk::rcontrol; }
bool is_alt_key(std::uint16_t key) { return key == vk::menu || key == vk::lmenu || key == vk::rmenu; }

bool is_modifier_key(std::uint16_t key) { return is_shift_key(key) || is_ctrl_key(key) || is_alt_key(key); }

// With no state yet, the answer is true and nothing is toggled.
bool toggle_keyboard_language() {
    debug_log("toggle_keyboard_language called");
    HookStateGuard guard = lock_hook_state();
    if (!guard.exists()) return true;
    recover_if_damaged(guard);
    return toggle_mode(guard.state());
}

void update_keyboard_settings(QuillonSettings settings) {
    debug_log("update_keyboard_settings called");
    HookStateGuard guard = lock_hook_state();
    if (!guard.exists()) return;
    recover_if_damaged(guard);
    HookState& state = guard.state();
    const bool before = effective_vietnamese_mode(state);
    // The OSD position is copied before the settings are moved away. The tray always shows the
    // result, while the OSD shows it only when the effective mode changed.
    const std::string osd_position = settings.osdPosition;
    apply_settings(state, std::move(settings));
    const bool after = effective_vietnamese_mode(state);
    if (const std::optional<AppHandle> app = app_handle()) {
        update_tray_icon(*app, after);
        if (after != before) show_osd(*app, after, osd_position);
    }
}

// Reports the stored mode rather than the effective one, so a game override does not change the
// answer.
bool current_vietnamese_mode() {
    HookStateGuard guard = lock_hook_state();
    if (!guard.exists() || guard.damaged()) return true;
    return guard.state().vietnamese_mode;
}

}  // namespace quillon
