/*
 * Implements the operations on the single HookState: building it from settings whose engine is
 * made before the lock is taken, swapping in new settings, flipping the mode under the in-game
 * rule, and forgetting the word being composed. KeySet and RecentChars work in fixed arrays, so
 * recording keys and characters never touches the heap. HookStateGuard notes the count of uncaught
 * exceptions on entry, so that its destructor can tell an abnormal exit and mark the lock damaged.
 * repaired_state then resets the composition and clears that mark before it hands the state out.
 */
#include "keyboard/hook_state.h"

#include <exception>
#include <utility>

#include "keyboard/replacement_limit.h"

namespace quillon {

namespace {

// The rule needs both: the application is classed as a game, and the user asked for the mode to be
// off in games.
bool in_game_rule_applies(const QuillonSettings& settings, const AppClass& app) {
    return app.in_game && settings.disableInGames;
}

bool in_game_rule_applies(const HookState& state) { return in_game_rule_applies(state.settings, state.app_class); }

}  // namespace

HotkeyMode parse_hotkey_mode(std::string_view toggle_language) {
    if (toggle_language == "Ctrl+Space") return HotkeyMode::CtrlSpace;
    if (toggle_language == "Alt+Shift") return HotkeyMode::AltShift;
    return HotkeyMode::CtrlShift;
}

// Key vk lives in word vk/64 at bit vk%64; for example, 65 is word 1, bit 1. Codes of 256 and
// above are never members, and insert ignores them.
bool KeySet::contains(std::uint16_t vk) const { return vk < 256 && (words[vk / 64] >> (vk % 64) & 1U) != 0; }

void KeySet::insert(std::uint16_t vk) {
    if (vk < 256) words[vk / 64] |= std::uint64_t{1} << (vk % 64);
}

bool KeySet::remove(std::uint16_t vk) {
    const bool was_there = contains(vk);
    if (was_there) words[vk / 64] &= ~(std::uint64_t{1} << (vk % 64));
    return was_there;
}

bool KeySet::empty() const { return words[0] == 0 && words[1] == 0 && words[2] == 0 && words[3] == 0; }

// When the ring is full, the oldest character is dropped by advancing first. With 96 held and
// first at 0, first becomes 1 and count becomes 95, so the write lands at (1+95)%96 = 0, the old
// oldest slot.
void RecentChars::push(char32_t c) {
    if (count == RECENT_CHARS_CAPACITY) {
        first = (first + 1) % RECENT_CHARS_CAPACITY;
        --count;
    }
    ring[(first + count) % RECENT_CHARS_CAPACITY] = c;
    ++count;
}

// Only count shrinks. The slot keeps its value but falls outside the ring, and the next push
// overwrites it.
std::optional<char32_t> RecentChars::pop_newest() {
    if (count == 0) return std::nullopt;
    --count;
    return ring[(first + count) % RECENT_CHARS_CAPACITY];
}

void RecentChars::clear() {
    first = 0;
    count = 0;
}

// `out` has the ring's full capacity, so count always fits.
std::u32string_view RecentChars::copy_to(std::span<char32_t, RECENT_CHARS_CAPACITY> out) const {
    for (std::size_t i = 0; i < count; ++i) out[i] = at(i);
    return std::u32string_view(out.data(), count);
}

PreparedSettings prepare_settings(QuillonSettings settings) {
    TypingEngine engine = TypingEngine::create(settings_for_engine(settings));
    return PreparedSettings{std::move(settings), std::move(engine)};
}

HookState HookState::create(QuillonSettings settings, ModifiersHeld held) {
    return create(prepare_settings(std::move(settings)), held);
}

// enabled and the hotkey are read before the settings are moved out of `prepared`. Modifiers
// already held take the UNKNOWN_SIDE bit, because their side cannot be known.
HookState HookState::create(PreparedSettings prepared, ModifiersHeld held) {
    const bool enabled = prepared.settings.enabled;
    const HotkeyMode hotkey = parse_hotkey_mode(prepared.settings.hotkey.toggleLanguage);
    HookState state;
    state.settings = std::move(prepared.settings);
    state.engine = std::move(prepared.engine);
    state.vietnamese_mode = enabled;
    state.hotkey_mode = hotkey;
    state.modifiers.ctrl.set(PairKeysDown::UNKNOWN_SIDE, held.ctrl);
    state.modifiers.shift.set(PairKeysDown::UNKNOWN_SIDE, held.shift);
    state.modifiers.alt.set(PairKeysDown::UNKNOWN_SIDE, held.alt);
    state.modifiers.caps_lock_on = held.caps_lock;
    state.word.reserve();
    state.previous.reserve();
    state.scratch.reserve();
    return state;
}

// The guard compares against the count at entry rather than testing for any uncaught exception. A
// guard taken inside a destructor during unwinding is therefore not marked damaged when it exits
// normally.
HookStateGuard::HookStateGuard(HookStateLock& lock)
    : lock_(lock), hold_(lock.mutex), exceptions_at_entry_(std::uncaught_exceptions()) {}

HookStateGuard::~HookStateGuard() {
    if (std::uncaught_exceptions() > exceptions_at_entry_) lock_.damaged = true;
}

HookState* HookStateGuard::repaired_state() {
    if (!exists()) return nullptr;
    if (damaged()) {
        reset_composition(state());
        clear_damage();
    }
    return &state();
}

HookState& HookStateGuard::create_if_absent(PreparedSettings prepared, ModifiersHeld held) {
    if (!lock_.state) lock_.state.emplace(HookState::create(std::move(prepared), held));
    return *lock_.state;
}

// The enabled comparison must run before the swap, while state.settings is still the old copy.
// Swapping instead of moving leaves the old engine and settings in `prepared`. A last_foreground
// of 0 makes the next key classify the application again.
void apply_settings(HookState& state, PreparedSettings& prepared) {
    if (prepared.settings.enabled != state.settings.enabled) state.vietnamese_mode = prepared.settings.enabled;
    std::swap(state.engine, prepared.engine);
    state.hotkey_mode = parse_hotkey_mode(prepared.settings.hotkey.toggleLanguage);
    std::swap(state.settings, prepared.settings);
    state.last_foreground = 0;
    clear_current_word(state);
}

void apply_settings(HookState& state, QuillonSettings settings) {
    PreparedSettings prepared = prepare_settings(std::move(settings));
    apply_settings(state, prepared);
}

// Outside the in-game rule, the mode itself flips and is saved into the settings. Inside the rule,
// the override flips while the mode is on. While the mode is off, both the mode and the override
// switch on, so the toggle shows at once in the game.
ModeEffects toggle_mode(HookState& state) {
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
    return language_toggled_effects(effective_vietnamese_mode(state), state.settings.osdPosition);
}

// `before` must be read before apply_settings replaces the settings that the effective mode
// depends on.
ModeEffects apply_saved_settings(HookState& state, PreparedSettings& prepared) {
    const bool before = effective_vietnamese_mode(state);
    apply_settings(state, prepared);
    return settings_applied_effects(before, effective_vietnamese_mode(state), state.settings.osdPosition);
}

void CurrentWord::reserve() {
    for (std::string* text : {&raw_keys, &engine_output, &on_screen}) text->reserve(WORD_CAPACITY);
    walk.raw.reserve(WORD_CAPACITY);
    spelled.reserve();
}

void CurrentWord::clear() {
    raw_keys.clear();
    reset_word_walk(walk);
    engine_output.clear();
    on_screen.clear();
    on_screen_chars = 0;
    spelled.clear();
}

void PreviousWord::reserve() {
    for (std::string* held : {&text, &raw}) held->reserve(WORD_CAPACITY);
}

void PreviousWord::clear() {
    text.clear();
    raw.clear();
    terminators_since = 0;
}

void ScratchBuffers::reserve() {
    for (std::string* buffer : {&word, &encoded, &rebuilt, &rebuilt_keys, &committed}) buffer->reserve(WORD_CAPACITY);
}

void clear_current_word(HookState& state) { state.word.clear(); }

void forget_previous_word(HookState& state) { state.previous.clear(); }

bool auto_capitalisation_applies(const HookState& state) {
    return state.settings.autoCapitalize && !state.app_class.terminal;
}

// The capitals survive this reset, so a pending capital still reaches the next word.
void reset_composition(HookState& state) {
    state.word.clear();
    state.previous.clear();
    state.word_context = {};
}

bool effective_vietnamese_mode(const HookState& state) {
    return effective_vietnamese_mode(state, state.app_class, state.game_override);
}

// Returns game_override only when the mode is on and the in-game rule applies; otherwise the mode
// itself decides.
bool effective_vietnamese_mode(const HookState& state, const AppClass& app, bool game_override) {
    if (!state.vietnamese_mode) return false;
    return in_game_rule_applies(state.settings, app) ? game_override : true;
}

void push_recent_char(HookState& state, char32_t c) { state.recent_chars.push(c); }

}  // namespace quillon
