// The per-key path inside the keyboard hook, its decision under the lock:
// composing real Vietnamese text key by key, rebuilding a word on Backspace
// (in words of a few letters up to a thousand), a mark or tone key held down,
// and the quick calculator over a full ring. Each benchmark reports the heap
// allocations it made per key. Side by side with the build before:
// compare.py beside this file (--bench compose_bench).
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/input_codes.h"
#include "testing/standin/desktop_layout.h"
#include "keyboard/calculator.h"
#include "keyboard/hook_state.h"
#include "keyboard/key_decision.h"
#include "keyboard/word_commit.h"
#include "telex/engine.h"
#include "support/heap_counter.h"
#include "per_key.h"
#include "syllable_keys.h"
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

HookState make_state(InputMethod method, OutputEncoding encoding, bool auto_english = true) {
    QuillonSettings settings = default_settings();
    settings.inputMethod = method;
    settings.outputEncoding = encoding;
    settings.autoEnglish = auto_english;
    return HookState::create(std::move(settings), ModifiersHeld{});
}

KeyDown key_of(char c) { return key_down(vk_of(static_cast<char32_t>(c)), c); }

// One key as the hook takes it: decided, and the text typed handed back.
void decide_as_hook(HookState& state, const KeyDown& key) {
    KeyVerdict verdict = decide_key(state, key);
    benchmark::DoNotOptimize(verdict);
    hand_back_action_text(std::move(verdict.action.text));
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
    for (const KeyDown& key : keys) decide_as_hook(state, key);
    std::uint64_t typed = 0;
    const long before = heap_allocations.load();
    for (auto _ : bench) {
        for (const KeyDown& key : keys) decide_as_hook(state, key);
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
        decide_as_hook(state, backspace);
        decide_as_hook(state, g);
        keys += 2;
    }
    report_allocations(bench, heap_allocations.load() - before, keys);
}
BENCHMARK(BM_BackspaceRebuild);

// A Backspace in a word of `letters` keys (the syllables' keys one after
// another, a word typed without spaces), and its last key typed again, so
// that every iteration starts from the same word. A Backspace costs the same
// whatever the word's length when the figures at 4, 64 and 1 024 agree. In a
// legacy encoding the word is read back from the screen, and grows with it.
void BM_BackspaceInWord(benchmark::State& bench, InputMethod method, std::size_t letters,
                        OutputEncoding encoding = OutputEncoding::Unicode) {
    HookState state = make_state(method, encoding);
    state.capitals.capitalize_next = false;
    const std::string raw = word_of_letters(method, letters);
    for (char c : raw) decide_key(state, key_of(c));
    const KeyDown backspace = key_down(vk::back, 0x08);
    const KeyDown again = key_of(raw.back());
    // Once round, so that the word holds the keys the Backspace rebuilds.
    decide_key(state, backspace);
    decide_key(state, again);
    const std::string word_keys = state.word.raw_keys;
    std::int64_t backspaces = 0;
    const long before = heap_allocations.load();
    for (auto _ : bench) {
        decide_as_hook(state, backspace);
        decide_as_hook(state, again);
        ++backspaces;
    }
    const long allocations = heap_allocations.load() - before;
    if (state.word.raw_keys != word_keys || word_keys.size() + 8 < letters) {
        bench.SkipWithError("the Backspace did not step back in the word");
        return;
    }
    // The time of a Backspace and of the key typed again.
    report_per_key(bench, backspaces);
    report_allocations(bench, allocations, static_cast<std::uint64_t>(2 * backspaces));
}
BENCHMARK_CAPTURE(BM_BackspaceInWord, telex_4, InputMethod::Telex, 4);
BENCHMARK_CAPTURE(BM_BackspaceInWord, telex_64, InputMethod::Telex, 64);
BENCHMARK_CAPTURE(BM_BackspaceInWord, telex_1024, InputMethod::Telex, 1024);
BENCHMARK_CAPTURE(BM_BackspaceInWord, telex_tcvn3_4, InputMethod::Telex, 4, OutputEncoding::Tcvn3);
BENCHMARK_CAPTURE(BM_BackspaceInWord, telex_tcvn3_1024, InputMethod::Telex, 1024, OutputEncoding::Tcvn3);

// A held key with automatic English off: the 256 keys that follow the first
// `from` of a word that begins with `lead`, each through the whole decision.
// A key costs the same whatever the word's length when the figures at 16 and
// 1 024 agree. Telex s held behind "ba" is the exception the engine makes: it
// puts the tone on the a and takes it off again at every key, so that each
// key retypes the whole word behind the a on screen (and its text takes heap
// memory past the string's own room).
void BM_HeldKey(benchmark::State& bench, InputMethod method, std::string_view lead, char key, std::size_t from) {
    constexpr std::size_t HELD = 256;
    HookState state = make_state(method, OutputEncoding::Unicode, false);
    const KeyDown held = key_of(key);
    const KeyDown escape = key_down(vk::escape, NO_KEY_CHAR);
    std::int64_t keys = 0;
    std::size_t word_keys = 0;
    long allocations = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        decide_key(state, escape);
        state.capitals.capitalize_next = false;
        for (char c : lead) decide_key(state, key_of(c));
        for (std::size_t typed = lead.size(); typed < from; ++typed) decide_key(state, held);
        const long before = heap_allocations.load();
        bench.ResumeTiming();
        for (std::size_t typed = 0; typed < HELD; ++typed) decide_as_hook(state, held);
        allocations += heap_allocations.load() - before;
        keys += static_cast<std::int64_t>(HELD);
        word_keys = state.word.raw_keys.size();
    }
    if (word_keys != from + HELD) {
        bench.SkipWithError("the held key did not stay in the word");
        return;
    }
    report_per_key(bench, keys);
    report_allocations(bench, allocations, static_cast<std::uint64_t>(keys));
}
BENCHMARK_CAPTURE(BM_HeldKey, telex_a_1024, InputMethod::Telex, "", 'a', 1024);
BENCHMARK_CAPTURE(BM_HeldKey, telex_tone_s_16, InputMethod::Telex, "ba", 's', 16);
BENCHMARK_CAPTURE(BM_HeldKey, telex_tone_s_1024, InputMethod::Telex, "ba", 's', 1024);
BENCHMARK_CAPTURE(BM_HeldKey, telex_w_16, InputMethod::Telex, "", 'w', 16);
BENCHMARK_CAPTURE(BM_HeldKey, telex_w_1024, InputMethod::Telex, "", 'w', 1024);
BENCHMARK_CAPTURE(BM_HeldKey, telex_d_16, InputMethod::Telex, "da", 'd', 16);
BENCHMARK_CAPTURE(BM_HeldKey, telex_d_1024, InputMethod::Telex, "da", 'd', 1024);
BENCHMARK_CAPTURE(BM_HeldKey, vni_6_16, InputMethod::Vni, "a", '6', 16);
BENCHMARK_CAPTURE(BM_HeldKey, vni_6_1024, InputMethod::Vni, "a", '6', 1024);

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
