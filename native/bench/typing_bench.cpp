// The engine's answer to each key of a word, as the keyboard side asks for
// it: every Vietnamese syllable there is, spelled into its keys in each input
// method and typed key by key; and the keys of a held key's word past a
// thousand letters. Each case runs with the walk kept between keys (as the
// keyboard side keeps it) and with the whole word walked on every key.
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

namespace quillon {
namespace {

// `word` with `tone` on the vowel that carries it, or the word as it is.
std::u32string with_tone(std::u32string word, Tone tone) {
    const auto position = tone_position(word, false);
    if (!position) return word;
    if (const auto toned = toned_letter(word[*position], tone)) word[*position] = *toned;
    return word;
}

// Every complete syllable made of an onset (or none), a rhyme and one of the
// six tones: the words of the language as far as the syllable rules know it.
const std::vector<std::string>& all_syllables() {
    static const std::vector<std::string> syllables = [] {
        std::vector<std::string> words;
        std::vector<std::string_view> onsets(ONSETS.begin(), ONSETS.end());
        onsets.push_back("");
        for (std::string_view onset : onsets) {
            for (std::string_view rhyme : RHYMES) {
                const std::u32string level = utf8_to_u32(std::string(onset) + std::string(rhyme));
                for (int tone = -1; tone < static_cast<int>(TONE_COUNT); ++tone) {
                    const std::u32string word = tone < 0 ? level : with_tone(level, static_cast<Tone>(tone));
                    if (is_complete_word(word)) words.push_back(u32_to_utf8(word));
                }
            }
        }
        return words;
    }();
    return syllables;
}

std::vector<std::string> syllable_keys(InputMethod method) {
    std::vector<std::string> keys;
    for (const std::string& word : all_syllables()) {
        if (auto raw = to_raw_keys(method, word)) keys.push_back(*raw);
    }
    return keys;
}

TypingEngine engine_for(InputMethod method) {
    QuillonSettings settings = default_settings();
    settings.inputMethod = method;
    return TypingEngine::create(std::move(settings));
}

void report_per_key(benchmark::State& state, std::int64_t keys) {
    state.counters["per_key"] = benchmark::Counter(static_cast<double>(keys),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
    report_per_key(state, keys);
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
    report_per_key(state, keys);
}
BENCHMARK_CAPTURE(syllables_whole_walk, telex, InputMethod::Telex);
BENCHMARK_CAPTURE(syllables_whole_walk, telex2, InputMethod::Telex2);
BENCHMARK_CAPTURE(syllables_whole_walk, vni, InputMethod::Vni);
BENCHMARK_CAPTURE(syllables_whole_walk, viqr, InputMethod::Viqr);

// A held key: the keys from the 1 024th to the 2 047th of a word that
// begins with `lead`, each answered with the walk kept.
void held_key_kept_walk(benchmark::State& state, InputMethod method, std::string_view lead, std::string_view key) {
    constexpr std::size_t FROM = 1024;
    constexpr std::size_t TO = 2048;
    const TypingEngine engine = engine_for(method);
    std::string raw(lead);
    while (count_scalar_values(raw) < TO) raw.append(key);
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
        process_key_into(shown, engine, std::string_view(raw).substr(0, ends[FROM - 1]), WORD_UNDECIDED, walk);
        state.ResumeTiming();
        for (std::size_t typed = FROM; typed < TO; ++typed) {
            process_key_into(shown, engine, std::string_view(raw).substr(0, ends[typed]), WORD_UNDECIDED, walk);
            benchmark::DoNotOptimize(shown.data());
        }
        keys += static_cast<std::int64_t>(TO - FROM);
    }
    state.counters["per_key"] = benchmark::Counter(static_cast<double>(keys),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(held_key_kept_walk, telex_a, InputMethod::Telex, "", "a");
BENCHMARK_CAPTURE(held_key_kept_walk, telex_tone_s, InputMethod::Telex, "ba", "s");
BENCHMARK_CAPTURE(held_key_kept_walk, telex_w, InputMethod::Telex, "", "w");
BENCHMARK_CAPTURE(held_key_kept_walk, telex_d, InputMethod::Telex, "da", "d");
BENCHMARK_CAPTURE(held_key_kept_walk, telex_s_no_vowel, InputMethod::Telex, "", "s");
BENCHMARK_CAPTURE(held_key_kept_walk, telex2_bracket, InputMethod::Telex2, "", "]");
BENCHMARK_CAPTURE(held_key_kept_walk, vni_6, InputMethod::Vni, "a", "6");
BENCHMARK_CAPTURE(held_key_kept_walk, viqr_dot, InputMethod::Viqr, "ba", ".");
BENCHMARK_CAPTURE(held_key_kept_walk, telex_n_tilde, InputMethod::Telex, "", "ñ");

}  // namespace
}  // namespace quillon

BENCHMARK_MAIN();
