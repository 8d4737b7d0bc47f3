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
    "người", "không", "được", "những", "trong", "với", "của", "một", "các", "cho",
    "này", "đã", "và", "là", "có", "khi", "nhiều", "chúng", "tôi", "việt",
    "nam", "thương", "trường", "nguyễn", "quyết", "định", "giữa", "thế", "giới", "đường",
    "hoà", "thuỷ", "khoảng", "nghiêng", "chuyện", "tiếng", "ướt", "quả", "gì", "yêu",
    "Hà", "Nội", "Sài", "Gòn", "điều", "luật", "bước", "xuống", "phải", "hiểu",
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
        benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(per_key, telex, InputMethod::Telex);
BENCHMARK_CAPTURE(per_key, telex2, InputMethod::Telex2);
BENCHMARK_CAPTURE(per_key, vni, InputMethod::Vni);
BENCHMARK_CAPTURE(per_key, viqr, InputMethod::Viqr);

// The whole entry of the keyboard side, UTF-8 in and out, in each method.
void process_key_per_key(benchmark::State& state, InputMethod method) {
    QuillonSettings settings = default_settings();
    settings.inputMethod = method;
    const TypingEngine engine = TypingEngine::create(settings);
    std::vector<std::string> words;
    for (std::string_view word : WORDS) {
        if (auto raw = to_raw_keys(method, word)) words.push_back(*raw);
    }
    std::int64_t keys = 0;
    for (auto _ : state) {
        for (const std::string& raw : words) {
            for (std::size_t typed = 1; typed <= raw.size(); ++typed) {
                benchmark::DoNotOptimize(
                    process_key(engine, std::string_view(raw).substr(0, typed), WORD_VIETNAMESE));
                ++keys;
            }
        }
    }
    state.counters["per_key"] =
        benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(process_key_per_key, telex, InputMethod::Telex);
BENCHMARK_CAPTURE(process_key_per_key, telex2, InputMethod::Telex2);
BENCHMARK_CAPTURE(process_key_per_key, vni, InputMethod::Vni);
BENCHMARK_CAPTURE(process_key_per_key, viqr, InputMethod::Viqr);

// A held key: the next key of a word that is already state.range(0) long.
void held_key(benchmark::State& state, InputMethod method, std::u32string_view lead,
              char32_t key) {
    std::u32string raw(lead);
    raw.append(static_cast<std::size_t>(state.range(0)) - lead.size(), key);
    Word word;
    for (auto _ : state) {
        transform_word(method, raw, word, true, true);
        benchmark::DoNotOptimize(word.data());
    }
}
BENCHMARK_CAPTURE(held_key, telex_a, InputMethod::Telex, U"", U'a')->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(held_key, telex_tone_s, InputMethod::Telex, U"ba", U's')
    ->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(held_key, telex_w, InputMethod::Telex, U"", U'w')->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(held_key, telex_d, InputMethod::Telex, U"da", U'd')->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(held_key, telex_s_no_vowel, InputMethod::Telex, U"", U's')
    ->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(held_key, telex2_bracket, InputMethod::Telex2, U"", U']')
    ->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(held_key, vni_6, InputMethod::Vni, U"a", U'6')->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(held_key, viqr_dot, InputMethod::Viqr, U"ba", U'.')->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(held_key, telex_n_tilde, InputMethod::Telex, U"", U'ñ')
    ->Arg(64)->Arg(256)->Arg(1024);

// A held key through the keyboard side's entry, which decodes the raw keys
// and builds its answer afresh on every key.
void held_key_process_key(benchmark::State& state) {
    const TypingEngine engine = TypingEngine::create(default_settings());
    const std::string raw(static_cast<std::size_t>(state.range(0)), 'a');
    for (auto _ : state) benchmark::DoNotOptimize(process_key(engine, raw, WORD_VIETNAMESE));
}
BENCHMARK(held_key_process_key)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096);

}  // namespace
}  // namespace quillon

BENCHMARK_MAIN();
