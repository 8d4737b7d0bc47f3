// The per-key path inside the keyboard hook, its decision under the lock:
// composing real Vietnamese text key by key, rebuilding a word on Backspace,
// and the quick calculator over a full ring. Each benchmark reports the heap allocations it made per key.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/input_codes.h"
#include "testing/standin/desktop_layout.h"
#include "keyboard/calculator.h"
#include "keyboard/hook_state.h"
#include "keyboard/key_decision.h"
#include "keyboard/word_commit.h"
#include "telex/engine.h"
#include "support/heap_counter.h"
#include "text/utf.h"


namespace quillon {
namespace {

constexpr std::string_view VIETNAMESE_TEXT =
    "Việt Nam là một quốc gia nằm ở phía đông bán đảo Đông Dương. Người Việt có truyền "
    "thống hiếu học, cần cù và yêu nước! Mùa xuân đến, những cánh đồng lúa xanh mướt trải "
    "dài, trẻ em đến trường với nụ cười tươi. Bạn có khoẻ không? Chúng tôi rất vui được "
    "gặp các bạn ở Hà Nội và thành phố Hồ Chí Minh.\n";

// English typed in Vietnamese mode, with words longer than a string keeps
// without the heap: the keys of a word take none, since the engine answers
// into a reused buffer; what remains comes at each word's end, where English
// restoration and expansion answer with new strings.
constexpr std::string_view ENGLISH_TEXT =
    "Internationalization and characteristically unpredictable responsibilities "
    "are notwithstanding the administration's straightforward recommendations.\n";

std::uint16_t vk_of(char32_t c) {
    // A character beyond the US layout comes from a layout's extra key.
    constexpr std::uint16_t EXTRA_KEY = 0xE2;
    const auto stroke = us_layout_key(c);
    return stroke ? stroke->vk : EXTRA_KEY;
}

KeyDown key_down(std::uint16_t vk, std::int32_t ch) {
    KeyDown key;
    key.vk = vk;
    key.ch = ch;
    return key;
}

// The keys that type the text in the input method: each word spelled back
// into its keys, everything between words typed as itself.
std::vector<KeyDown> keys_for(InputMethod method, std::string_view text) {
    std::vector<KeyDown> keys;
    std::u32string chars = utf8_to_u32(text);
    std::u32string word;
    auto flush = [&] {
        if (word.empty()) return;
        auto raw = to_raw_keys(method, u32_to_utf8(word));
        for (char32_t c : utf8_to_u32(raw.value_or(u32_to_utf8(word))))
            keys.push_back(key_down(vk_of(c), static_cast<std::int32_t>(c)));
        word.clear();
    };
    for (char32_t c : chars) {
        bool letter = c > 0x7F || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
        if (letter) {
            word.push_back(c);
            continue;
        }
        flush();
        keys.push_back(key_down(vk_of(c), c == U'\n' ? 0x0D : static_cast<std::int32_t>(c)));
    }
    flush();
    return keys;
}

HookState make_state(InputMethod method, OutputEncoding encoding) {
    QuillonSettings settings = default_settings();
    settings.inputMethod = method;
    settings.outputEncoding = encoding;
    return HookState::create(std::move(settings), ModifiersHeld{});
}

void report_allocations(benchmark::State& bench, long allocations, std::uint64_t keys) {
    bench.counters["allocs_per_key"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(keys ? keys : 1));
    bench.SetItemsProcessed(static_cast<std::int64_t>(keys));
}

void BM_ComposeText(benchmark::State& bench, InputMethod method, OutputEncoding encoding,
                    std::string_view text = VIETNAMESE_TEXT) {
    HookState state = make_state(method, encoding);
    std::vector<KeyDown> keys = keys_for(method, text);
    // One pass first, so that every buffer has reached its working size.
    for (const KeyDown& key : keys) benchmark::DoNotOptimize(decide_key(state, key));
    std::uint64_t typed = 0;
    const long before = heap_allocations.load();
    for (auto _ : bench) {
        for (const KeyDown& key : keys) benchmark::DoNotOptimize(decide_key(state, key));
        typed += keys.size();
    }
    report_allocations(bench, heap_allocations.load() - before, typed);
}

BENCHMARK_CAPTURE(BM_ComposeText, telex_unicode, InputMethod::Telex, OutputEncoding::Unicode);
BENCHMARK_CAPTURE(BM_ComposeText, telex_tcvn3, InputMethod::Telex, OutputEncoding::Tcvn3);
BENCHMARK_CAPTURE(BM_ComposeText, vni_unicode, InputMethod::Vni, OutputEncoding::Unicode);
BENCHMARK_CAPTURE(BM_ComposeText, vni_vni_windows, InputMethod::Vni, OutputEncoding::VniWindows);
BENCHMARK_CAPTURE(BM_ComposeText, telex_unicode_long_english_words, InputMethod::Telex, OutputEncoding::Unicode,
                  ENGLISH_TEXT);

// Backspace inside "nghiêng" rebuilds "nghiên" from the screen; the "g"
// typed again restores the word, so every iteration starts alike.
void BM_BackspaceRebuild(benchmark::State& bench) {
    HookState state = make_state(InputMethod::Telex, OutputEncoding::Unicode);
    state.capitals.capitalize_next = false;
    for (char c : std::string_view("nghieeng")) decide_key(state, key_down(vk_of(static_cast<char32_t>(c)), c));
    const KeyDown backspace = key_down(vk::back, 0x08);
    const KeyDown g = key_down('G', 'g');
    std::uint64_t keys = 0;
    const long before = heap_allocations.load();
    for (auto _ : bench) {
        benchmark::DoNotOptimize(decide_key(state, backspace));
        benchmark::DoNotOptimize(decide_key(state, g));
        keys += 2;
    }
    report_allocations(bench, heap_allocations.load() - before, keys);
}
BENCHMARK(BM_BackspaceRebuild);

void BM_QuickCalcFullRing(benchmark::State& bench) {
    HookState state = make_state(InputMethod::Telex, OutputEncoding::Unicode);
    const std::string expression = "(1.250,5 + 3.000) x 4 - 7/2 + 2^10 - (18 + 6) / 3 x 1.5 + 99 - 12 x (3 + 4";
    std::string ring(RECENT_CHARS_CAPACITY - expression.size(), 'a');
    ring += expression;
    for (char c : ring) push_recent_char(state, static_cast<char32_t>(c));
    if (!extract_expression(state) || !evaluate_expression(*extract_expression(state))) {
        bench.SkipWithError("the ring holds no expression the calculator accepts");
        return;
    }
    std::uint64_t runs = 0;
    const long before = heap_allocations.load();
    for (auto _ : bench) {
        auto expression = extract_expression(state);
        auto value = evaluate_expression(*expression);
        benchmark::DoNotOptimize(format_calc_result(*value));
        ++runs;
    }
    report_allocations(bench, heap_allocations.load() - before, runs);
}
BENCHMARK(BM_QuickCalcFullRing);

}  // namespace
}  // namespace quillon

BENCHMARK_MAIN();
