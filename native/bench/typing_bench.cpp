// The engine's answer to each key of a word, as the keyboard side asks for
// it: every Vietnamese syllable there is, spelled into its keys in each input
// method and typed key by key; the keys of a held key's word, short and past
// a thousand letters; and a Backspace in words of 4 to 1 024 letters. The
// syllables run with the walk kept between keys (as the keyboard side keeps
// it) and with the whole word walked on every key. Side by side with the
// build before: compare.py beside this file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "telex/engine.h"
#include "telex/tone_position.h"
#include "text/utf.h"
#include "vnsyllable/letter_fold.h"
#include "vnsyllable/syllable.h"
#include "vnsyllable/tone_table.h"
#include "per_key.h"
#include "syllable_keys.h"

namespace quillon {
namespace {

TypingEngine engine_for(InputMethod method) {
    QuillonSettings settings = default_settings();
    settings.inputMethod = method;
    return TypingEngine::create(std::move(settings));
}

// The time per key, with how many syllables were typed.
void report_per_syllable_key(benchmark::State& state, std::int64_t keys) {
    report_per_key(state, keys);
    state.counters["syllables"] = static_cast<double>(all_syllables().size());
}

// Every syllable typed key by key, the walk kept from key to key.
void syllables_kept_walk(benchmark::State& state, InputMethod method) {
    const TypingEngine engine = engine_for(method);
    const std::vector<std::string> words = syllable_keys(method);
    WordWalk walk;
    std::string shown;
    std::int64_t keys = 0;
    for (auto _ : state) {
        for (const std::string& raw : words) {
            reset_word_walk(walk);
            for (std::size_t typed = 1; typed <= raw.size(); ++typed) {
                process_key_into(shown, engine, std::string_view(raw).substr(0, typed), WORD_UNDECIDED, walk);
                benchmark::DoNotOptimize(shown.data());
            }
            keys += static_cast<std::int64_t>(raw.size());
        }
    }
    report_per_syllable_key(state, keys);
}
BENCHMARK_CAPTURE(syllables_kept_walk, telex, InputMethod::Telex);
BENCHMARK_CAPTURE(syllables_kept_walk, telex2, InputMethod::Telex2);
BENCHMARK_CAPTURE(syllables_kept_walk, vni, InputMethod::Vni);
BENCHMARK_CAPTURE(syllables_kept_walk, viqr, InputMethod::Viqr);

// The same keys, the whole word walked again on every key.
void syllables_whole_walk(benchmark::State& state, InputMethod method) {
    const TypingEngine engine = engine_for(method);
    const std::vector<std::string> words = syllable_keys(method);
    std::string shown;
    std::int64_t keys = 0;
    for (auto _ : state) {
        for (const std::string& raw : words) {
            for (std::size_t typed = 1; typed <= raw.size(); ++typed) {
                process_key_into(shown, engine, std::string_view(raw).substr(0, typed), WORD_UNDECIDED);
                benchmark::DoNotOptimize(shown.data());
            }
            keys += static_cast<std::int64_t>(raw.size());
        }
    }
    report_per_syllable_key(state, keys);
}
BENCHMARK_CAPTURE(syllables_whole_walk, telex, InputMethod::Telex);
BENCHMARK_CAPTURE(syllables_whole_walk, telex2, InputMethod::Telex2);
BENCHMARK_CAPTURE(syllables_whole_walk, vni, InputMethod::Vni);
BENCHMARK_CAPTURE(syllables_whole_walk, viqr, InputMethod::Viqr);

// A held key: the 256 keys that follow the first `from` of a word that
// begins with `lead`, each answered with the walk kept. A key costs the same
// whatever the word's length when the figures at 16 and 1 024 agree.
void held_key_kept_walk(benchmark::State& state, InputMethod method, std::string_view lead, std::string_view key,
                        std::size_t from) {
    constexpr std::size_t HELD = 256;
    const std::size_t to = from + HELD;
    const TypingEngine engine = engine_for(method);
    std::string raw(lead);
    while (count_scalar_values(raw) < to) raw.append(key);
    // Byte offsets of the key ends.
    std::vector<std::size_t> ends;
    for (std::size_t pos = 0; pos < raw.size();) {
        next_utf8(raw, pos);
        ends.push_back(pos);
    }
    WordWalk walk;
    std::string shown;
    std::int64_t keys = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reset_word_walk(walk);
        process_key_into(shown, engine, std::string_view(raw).substr(0, ends[from - 1]), WORD_UNDECIDED, walk);
        state.ResumeTiming();
        for (std::size_t typed = from; typed < to; ++typed) {
            process_key_into(shown, engine, std::string_view(raw).substr(0, ends[typed]), WORD_UNDECIDED, walk);
            benchmark::DoNotOptimize(shown.data());
        }
        keys += static_cast<std::int64_t>(HELD);
    }
    report_per_key(state, keys);
}
BENCHMARK_CAPTURE(held_key_kept_walk, telex_a_1024, InputMethod::Telex, "", "a", 1024);
BENCHMARK_CAPTURE(held_key_kept_walk, telex_tone_s_16, InputMethod::Telex, "ba", "s", 16);
BENCHMARK_CAPTURE(held_key_kept_walk, telex_tone_s_1024, InputMethod::Telex, "ba", "s", 1024);
BENCHMARK_CAPTURE(held_key_kept_walk, telex_w_16, InputMethod::Telex, "", "w", 16);
BENCHMARK_CAPTURE(held_key_kept_walk, telex_w_1024, InputMethod::Telex, "", "w", 1024);
BENCHMARK_CAPTURE(held_key_kept_walk, telex_d_16, InputMethod::Telex, "da", "d", 16);
BENCHMARK_CAPTURE(held_key_kept_walk, telex_d_1024, InputMethod::Telex, "da", "d", 1024);
BENCHMARK_CAPTURE(held_key_kept_walk, telex_s_no_vowel_1024, InputMethod::Telex, "", "s", 1024);
BENCHMARK_CAPTURE(held_key_kept_walk, telex2_bracket_1024, InputMethod::Telex2, "", "]", 1024);
BENCHMARK_CAPTURE(held_key_kept_walk, vni_6_16, InputMethod::Vni, "a", "6", 16);
BENCHMARK_CAPTURE(held_key_kept_walk, vni_6_1024, InputMethod::Vni, "a", "6", 1024);
BENCHMARK_CAPTURE(held_key_kept_walk, viqr_dot_1024, InputMethod::Viqr, "ba", ".", 1024);
BENCHMARK_CAPTURE(held_key_kept_walk, telex_n_tilde_1024, InputMethod::Telex, "", "ñ", 1024);

// A Backspace in a word of `letters` keys (the syllables' keys one after
// another, as a word typed without spaces), as the keyboard side asks for it
// with the walk kept: the word's keys less the last, then the key typed
// again. A Backspace costs the same whatever the word's length when the
// figures at 4, 64 and 1 024 letters agree.
void backspace_kept_walk(benchmark::State& state, InputMethod method, std::size_t letters) {
    const TypingEngine engine = engine_for(method);
    const std::string raw = word_of_letters(method, letters);
    WordWalk walk;
    std::string shown;
    for (std::size_t typed = 1; typed <= raw.size(); ++typed) {
        process_key_into(shown, engine, std::string_view(raw).substr(0, typed), WORD_UNDECIDED, walk);
    }
    std::int64_t backspaces = 0;
    for (auto _ : state) {
        process_key_into(shown, engine, std::string_view(raw).substr(0, letters - 1), WORD_UNDECIDED, walk);
        benchmark::DoNotOptimize(shown.data());
        process_key_into(shown, engine, raw, WORD_UNDECIDED, walk);
        benchmark::DoNotOptimize(shown.data());
        ++backspaces;
    }
    // The time of a Backspace and of the key typed again.
    report_per_key(state, backspaces);
}
BENCHMARK_CAPTURE(backspace_kept_walk, telex_4, InputMethod::Telex, 4);
BENCHMARK_CAPTURE(backspace_kept_walk, telex_64, InputMethod::Telex, 64);
BENCHMARK_CAPTURE(backspace_kept_walk, telex_1024, InputMethod::Telex, 1024);
BENCHMARK_CAPTURE(backspace_kept_walk, vni_1024, InputMethod::Vni, 1024);

}  // namespace
}  // namespace quillon

BENCHMARK_MAIN();
