#include <array>

#include "keyboard/calculator.h"
#include "keyboard/hook_state.h"

namespace quillon {

std::optional<std::string> extract_expression(const HookState& state) {
    std::array<char32_t, RECENT_CHARS_CAPACITY> recent;
    return expression_at_end(state.recent_chars.copy_to(recent));
}

std::optional<std::string> run_quick_calc(HookState& state, std::uint16_t vk, char32_t ch) {
    if (ch != U'=' || !state.settings.quickCalcEnabled) return std::nullopt;

    // The "=" just recorded is not part of the expression.
    state.recent_chars.pop_newest();
    std::optional<std::string> result;
    if (auto expression = extract_expression(state)) {
        if (auto value = evaluate_expression(*expression)) result = format_calc_result(*value);
    }
    push_recent_char(state, U'=');
    if (!result) return std::nullopt;

    // The ring must read like the screen, so that a chain such as
    // 12x3=36+4= goes on from the value.
    for (char c : *result) push_recent_char(state, static_cast<char32_t>(c));
    reset_composition(state);
    state.keys.swallowed.insert(vk);
    return "=" + *result;
}

}  // namespace quillon
