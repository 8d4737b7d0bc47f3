// The syllable, tone and reverse-key helpers run several times per key inside
// the keyboard hook; these measure them over real Vietnamese syllables, each
// while being typed (every leading part) as well as whole.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "telex/raw_keys.h"
#include "telex/tone_position.h"
#include "telex/vowel_mark.h"
#include "text/utf.h"
#include "vnsyllable/letter_fold.h"
#include "vnsyllable/syllable.h"

namespace quillon {
namespace {

// Times the per-syllable helpers on a fixed list of 40 Vietnamese syllables: case folding of
// single letters, syllable validity on every leading part, complete-word checks, tone position in
// both styles, mark application, and spelling words back into input-method keys. syllables and
// syllable_prefixes build the inputs outside the timed loops. Each benchmark reports items per
// second, counting one item per letter, prefix, word or case handled.
const std::vector<std::string>& syllables() {
    static const std::vector<std::string> words = {
        "người", "Việt", "Nam",    "không", "được",   "thương", "nghiêng", "khuya", "quyết", "giường",
        "hòa",   "thủy", "chuyện", "tiếng", "đường",  "ngoài",  "trước",   "những", "mình",  "của",
        "với",   "này",  "là",     "có",    "một",    "cũng",   "đã",      "nhưng", "nước",  "yêu",
        "xoè",   "huệ",  "quê",    "thích", "khoảng", "oanh",   "gì",      "giữ",   "bạn",   "rồi",
    };
    return words;
}

// Prefixes are counted in code points, not bytes, so "người" yields five prefixes, from "n" to the
// whole word.
std::vector<std::u32string> syllable_prefixes() {
    std::vector<std::u32string> prefixes;
    for (const std::string& word : syllables()) {
        const std::u32string letters = utf8_to_u32(word);
        for (std::size_t n = 1; n <= letters.size(); ++n) prefixes.push_back(letters.substr(0, n));
    }
    return prefixes;
}

// Every letter of the syllables, in lower and upper case: the single-letter
// folds that the syllable checks and the marks apply to each of them.
void letter_case_rules(benchmark::State& state) {
    // Both folded forms of every letter are stored, so the list holds twice the syllables' letter
    // count and covers both case directions.
    std::u32string letters;
    for (const std::string& word : syllables()) {
        for (char32_t c : utf8_to_u32(word)) {
            letters.push_back(to_lower_vn(c));
            letters.push_back(to_upper_vn(c));
        }
    }
    for (auto _ : state) {
        for (char32_t c : letters) {
            benchmark::DoNotOptimize(to_lower_vn(c));
            benchmark::DoNotOptimize(is_upper_vn(c));
        }
    }
    // Counts one item per letter, so the rate is per fold call pair and not per pass.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(letters.size()));
}
BENCHMARK(letter_case_rules);

void is_valid_syllable_prefixes(benchmark::State& state) {
    const auto prefixes = syllable_prefixes();
    for (auto _ : state) {
        for (const auto& prefix : prefixes) benchmark::DoNotOptimize(is_valid_syllable(prefix));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(prefixes.size()));
}
BENCHMARK(is_valid_syllable_prefixes);

void is_complete_word_syllables(benchmark::State& state) {
    std::vector<std::u32string> words;
    for (const std::string& word : syllables()) words.push_back(utf8_to_u32(word));
    for (auto _ : state) {
        for (const auto& word : words) benchmark::DoNotOptimize(is_complete_word(word));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(words.size()));
}
BENCHMARK(is_complete_word_syllables);

void tone_position_prefixes(benchmark::State& state) {
    const auto prefixes = syllable_prefixes();
    // Arg(0) and Arg(1) time tone_position with the old-style flag off and on.
    const bool old_style = state.range(0) != 0;
    for (auto _ : state) {
        for (const auto& prefix : prefixes) benchmark::DoNotOptimize(tone_position(prefix, old_style));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(prefixes.size()));
}
BENCHMARK(tone_position_prefixes)->Arg(0)->Arg(1);

void apply_mark_words(benchmark::State& state) {
    const std::vector<std::pair<std::u32string, char32_t>> cases = {
        {U"thuong", U'w'}, {U"tieng", U'e'}, {U"nguoi", U'w'}, {U"toan", U'^'}, {U"hoa", U'w'}, {U"quyet", U'^'},
    };
    for (auto _ : state) {
        for (const auto& [word, action] : cases) {
            // Each call gets a fresh copy, so anything apply_mark does to the word never carries
            // into the next iteration.
            std::u32string copy = word;
            benchmark::DoNotOptimize(apply_mark(copy, action));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cases.size()));
}
BENCHMARK(apply_mark_words);

void to_raw_keys_syllables(benchmark::State& state) {
    // DenseRange(0, 3) runs four cases, and each argument is cast to InputMethod by its underlying
    // value.
    const auto method = static_cast<InputMethod>(state.range(0));
    for (auto _ : state) {
        for (const std::string& word : syllables()) benchmark::DoNotOptimize(to_raw_keys(method, word));
    }
    // syllables() returns the same static list on each call, so each iteration counts 40 words.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(syllables().size()));
}
BENCHMARK(to_raw_keys_syllables)->DenseRange(0, 3);

}  // namespace
}  // namespace quillon

BENCHMARK_MAIN();
