// The quick calculator: "=" typed right after an arithmetic expression types
// the expression's value behind it. It reads the ring of recently typed
// characters, never the application's text, and works the same in every mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

struct HookState;

// Parser state over an expression whose white space has been removed.
// `chars` holds only ASCII: any other character cannot be part of a term.
struct CalcParser {
    std::string_view chars;
    std::size_t pos = 0;
    // Nesting of "(" and "^"; bounds the recursion on the hook thread.
    std::size_t depth = 0;
};

// The arithmetic expression that ends `recent` (oldest character first), or
// none when the characters before the cursor do not look like one.
std::optional<std::string> expression_at_end(std::u32string_view recent);

// The same over the hook state's ring of recent characters.
std::optional<std::string> extract_expression(const HookState& state);

// The value of the whole expression; none when any character is left
// unread, on division by zero, or when the value is not finite.
std::optional<double> evaluate_expression(std::string_view expression);

std::optional<double> parse_sum(CalcParser& parser);
std::optional<double> parse_factor(CalcParser& parser);

// Whole numbers below 9e15 without a fraction; everything else with at most
// six decimals. Always "." as the decimal point, whatever the user's locale.
std::string format_calc_result(double value);

// The hook's step for a key-down whose character is `ch`, run after the
// character went into the ring. When "=" completes an expression and the
// calculator is enabled, it leaves the ring ending in the expression, "="
// and the result, resets the word, marks `vk` so its key-up is swallowed,
// and returns the text to type in place of the key ("=" and the result).
// Otherwise the state is as it was and the key goes on as any other key.
std::optional<std::string> run_quick_calc(HookState& state, std::uint16_t vk, char32_t ch);

}  // namespace quillon
