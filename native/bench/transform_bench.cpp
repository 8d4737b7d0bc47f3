// The cost of one key: the engine transforms the whole word again on every
// key, so typing a word of n keys costs n transformations of growing prefixes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "telex/engine.h"
#include "telex/raw_keys.h"
#include "telex/transform_word.h"
#include "text/utf.h"

namespace quillon {
namespace {

// Common words of running Vietnamese text, with every mark and tone.
constexpr std::string_view WORDS[] = {
    "người", "không",  "được",   "những",   "trong",  "với",   "của",   "một",   "các",  "cho",
    "này",   "đã",     "và",     "là",      "có",     "khi",   "nhiều", "chúng", "tôi",  "việt",
    "nam",   "thương", "trường", "nguyễn",  "quyết",  "định",  "giữa",  "thế",   "giới", "đường",
    "hoà",   "thuỷ",   "khoảng", "nghiêng", "chuyện", "tiếng", "ướt",   "quả",   "gì",   "yêu",
    "Hà",    "Nội",    "Sài",    "Gòn",     "điều",   "luật",  "bước",  "xuống", "phải", "hiểu",
};

// The raw keys of the words, in the method, as the keyboard side holds them.
std::vector<std::u32string> typed_words(InputMethod method) {
    std::vector<std::u32string> keys;
    for (std::string_view word : WORDS) {
        if (auto raw = to_raw_keys(method, word)) keys.push_back(utf8_to_u32(*raw));
    }
    return keys;
}

void per_key(benchmark::State& state, InputMethod method) {
    const std::vector<std::u32string> words = typed_words(method);
    Word word;
    std::int64_t keys = 0;
    for (auto _ : state) {
        for (const std::u32string& raw : words) {
            for (std::size_t typed = 1; typed <= raw.size(); ++typed) {
                transform_word(method, std::u32string_view(raw).substr(0, typed), word, true, true);
                benchmark::DoNotOptimize(word.data());
                ++keys;
            }
        }
    }
    state.counters["per_key"] =
        benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(per_key, telex, InputMethod::Telex);
BENCHMARK_CAPTURE(per_key, telex2, InputMethod::Telex2);
BENCHMARK_CAPTURE(per_key, vni, InputMethod::Vni);
BENCHMARK_CAPTURE(per_key, viqr, InputMethod::Viqr);

// English words longer than a string's inline bytes: a fresh answer per key
// goes to the heap for them.
constexpr std::string_view LONG_ENGLISH_WORDS[] = {
    "internationalisation",
    "responsibilities",
    "straightforwardly",
    "acknowledgements",
};

// The raw keys the keyboard side passes, as UTF-8.
std::vector<std::string> raw_words(InputMethod method, bool long_english) {
    std::vector<std::string> keys;
    if (long_english) return {std::begin(LONG_ENGLISH_WORDS), std::end(LONG_ENGLISH_WORDS)};
    for (std::string_view word : WORDS) {
        if (auto raw = to_raw_keys(method, word)) keys.push_back(*raw);
    }
    return keys;
}

// The whole entry of the keyboard side, UTF-8 in and out, in each method: a
// fresh answer per key, or (`reuse`) one buffer kept from key to key as the
// keyboard side keeps it.
void process_key_per_key(benchmark::State& state, InputMethod method, bool long_english, bool reuse) {
    QuillonSettings settings = default_settings();
    settings.inputMethod = method;
    const TypingEngine engine = TypingEngine::create(settings);
    const std::vector<std::string> words = raw_words(method, long_english);
    std::string shown;
    std::int64_t keys = 0;
    for (auto _ : state) {
        for (const std::string& raw : words) {
            for (std::size_t typed = 1; typed <= raw.size(); ++typed) {
                const std::string_view typed_keys = std::string_view(raw).substr(0, typed);
                if (reuse) {
                    process_key_into(shown, engine, typed_keys, WORD_VIETNAMESE);
                    benchmark::DoNotOptimize(shown.data());
                } else {
                    benchmark::DoNotOptimize(process_key(engine, typed_keys, WORD_VIETNAMESE));
                }
                ++keys;
            }
        }
    }
    state.counters["per_key"] =
        benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(process_key_per_key, telex, InputMethod::Telex, false, false);
BENCHMARK_CAPTURE(process_key_per_key, telex2, InputMethod::Telex2, false, false);
BENCHMARK_CAPTURE(process_key_per_key, vni, InputMethod::Vni, false, false);
BENCHMARK_CAPTURE(process_key_per_key, viqr, InputMethod::Viqr, false, false);
BENCHMARK_CAPTURE(process_key_per_key, telex_long_english, InputMethod::Telex, true, false);
BENCHMARK_CAPTURE(process_key_per_key, telex_into, InputMethod::Telex, false, true);
BENCHMARK_CAPTURE(process_key_per_key, telex2_into, InputMethod::Telex2, false, true);
BENCHMARK_CAPTURE(process_key_per_key, vni_into, InputMethod::Vni, false, true);
BENCHMARK_CAPTURE(process_key_per_key, viqr_into, InputMethod::Viqr, false, true);
BENCHMARK_CAPTURE(process_key_per_key, telex_long_english_into, InputMethod::Telex, true, true);

// A held key: the next key of a word that is already state.range(0) long.
void held_key(benchmark::State& state, InputMethod method, std::u32string_view lead, char32_t key) {
    std::u32string raw(lead);
    raw.append(static_cast<std::size_t>(state.range(0)) - lead.size(), key);
    Word word;
    for (auto _ : state) {
        transform_word(method, raw, word, true, true);
        benchmark::DoNotOptimize(word.data());
    }
}
BENCHMARK_CAPTURE(held_key, telex_a, InputMethod::Telex, U"", U'a')->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(held_key, telex_tone_s, InputMethod::Telex, U"ba", U's')->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(held_key, telex_w, InputMethod::Telex, U"", U'w')->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(held_key, telex_d, InputMethod::Telex, U"da", U'd')->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(held_key, telex_s_no_vowel, InputMethod::Telex, U"", U's')->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(held_key, telex2_bracket, InputMethod::Telex2, U"", U']')->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(held_key, vni_6, InputMethod::Vni, U"a", U'6')->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(held_key, viqr_dot, InputMethod::Viqr, U"ba", U'.')->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(held_key, telex_n_tilde, InputMethod::Telex, U"", U'ñ')->Arg(64)->Arg(256)->Arg(1024);

// A held key through the keyboard side's entry, which decodes the raw keys
// and builds its answer afresh on every key.
void held_key_process_key(benchmark::State& state) {
    const TypingEngine engine = TypingEngine::create(default_settings());
    const std::string raw(static_cast<std::size_t>(state.range(0)), 'a');
    for (auto _ : state) benchmark::DoNotOptimize(process_key(engine, raw, WORD_VIETNAMESE));
}
BENCHMARK(held_key_process_key)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096);

void held_key_process_key_into(benchmark::State& state) {
    const TypingEngine engine = TypingEngine::create(default_settings());
    const std::string raw(static_cast<std::size_t>(state.range(0)), 'a');
    std::string shown;
    for (auto _ : state) {
        process_key_into(shown, engine, raw, WORD_VIETNAMESE);
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(held_key_process_key_into)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096);

}  // namespace
}  // namespace quillon

BENCHMARK_MAIN();
