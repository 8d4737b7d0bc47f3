// Output encodings per typed word, and conversion throughput over a large
// generated Vietnamese text.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "encoding/convert_text.h"
#include "encoding/output_encoding.h"

namespace quillon {
namespace {

// Measures three kinds of encoding work: encoding one word into each output encoding, either as a
// new string or into a reused buffer; decoding typed words back; and converting a whole text
// between named encodings. WORDS feeds both per-word benchmarks and the text generator, so the
// per-word and bulk figures cover the same words. The bulk text of about 8 MiB is built once by
// large_text and shared by every conversion benchmark. Each conversion first makes its source text
// from Unicode outside the timed loop, and only the from-to conversion is timed.
constexpr std::array<std::string_view, 32> WORDS = {
    "Tiếng", "Việt", "người", "đường", "những", "được", "trong", "không", "nước", "thương", "nghiêng",
    "khuỷu", "Hà",   "Nội",   "Sài",   "Gòn",   "yêu",  "quý",   "chữ",   "ngữ",  "điều",   "huyền",
    "sắc",   "hỏi",  "ngã",   "nặng",  "Đồng",  "Ước",  "xa",    "gần",   "và",   "một"};

// A text of about `bytes` bytes: words from the list in a fixed pseudo-random
// order, with commas, full stops and line breaks.
std::string vietnamese_text(std::size_t bytes) {
    std::string text;
    // The loop stops only after the size reaches `bytes`, so the last word and its separator can
    // run past it; no word here is longer than 9 bytes, and with ".\n" the overshoot is at most
    // 11, well inside the 64 spare.
    text.reserve(bytes + 64);
    // A fixed seed gives the same text on every run, so byte counts and rates compare between
    // runs.
    std::uint32_t state = 12345;
    std::size_t in_sentence = 0;
    while (text.size() < bytes) {
        // Unsigned arithmetic wraps modulo 2^32, so this step never overflows.
        state = state * 1664525u + 1013904223u;
        // Takes the high bits, since the low bits of a power-of-two modulus generator repeat with
        // a short period.
        text.append(WORDS[(state >> 16) % WORDS.size()]);
        ++in_sentence;
        // The multiple of 13 is checked first, so a word that is a multiple of both, such as the
        // 65th, ends a sentence instead of taking a comma.
        if (in_sentence % 13 == 0) {
            text.append(".\n");
        } else if (in_sentence % 5 == 0) {
            text.append(", ");
        } else {
            text.push_back(' ');
        }
    }
    return text;
}

const std::string& large_text() {
    // 8u << 20 is 8 MiB. The static is built on the first call, inside a benchmark's setup and
    // before its timed loop.
    static const std::string text = vietnamese_text(8u << 20);
    return text;
}

void BM_EncodeOutputPerWord(benchmark::State& state) {
    // DenseRange(0, 5) runs six cases, and each argument is cast to OutputEncoding by its
    // underlying value.
    const auto encoding = static_cast<OutputEncoding>(state.range(0));
    state.SetLabel(output_encoding_name(encoding));
    std::size_t i = 0;
    for (auto _ : state) {
        // With 32 words, i cycles through the whole list every 32 iterations.
        benchmark::DoNotOptimize(encode_output(WORDS[i++ % WORDS.size()], encoding));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeOutputPerWord)->DenseRange(0, 5);

// The composition driver's way: one buffer kept from word to word.
void BM_EncodeOutputIntoPerWord(benchmark::State& state) {
    const auto encoding = static_cast<OutputEncoding>(state.range(0));
    state.SetLabel(output_encoding_name(encoding));
    // Kept across iterations, so its capacity grows to the longest word once and later words reuse
    // it.
    std::string typed;
    std::size_t i = 0;
    for (auto _ : state) {
        encode_output_into(typed, WORDS[i++ % WORDS.size()], encoding);
        benchmark::DoNotOptimize(typed.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeOutputIntoPerWord)->DenseRange(0, 5);

void BM_DecodeOutputPerWord(benchmark::State& state) {
    const auto encoding = static_cast<OutputEncoding>(state.range(0));
    state.SetLabel(output_encoding_name(encoding));
    std::array<std::string, WORDS.size()> typed;
    // Every word is encoded before the loop, so only decoding is timed.
    for (std::size_t w = 0; w < WORDS.size(); ++w) typed[w] = encode_output(WORDS[w], encoding);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(decode_output(typed[i++ % typed.size()], encoding));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeOutputPerWord)->Arg(1)->Arg(2)->Arg(3)->Arg(5);

void convert(benchmark::State& state, const char* from, const char* to) {
    // The source text in the `from` encoding, made once per direction.
    const std::string source = convert_text(large_text(), "UNICODE", from);
    for (auto _ : state) {
        benchmark::DoNotOptimize(convert_text(source, from, to));
    }
    // Bytes are counted in the source encoding, so the rates of two directions between the same
    // pair rest on different byte totals.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

void BM_ConvertUnicodeToVni(benchmark::State& state) { convert(state, "UNICODE", "VNI"); }
void BM_ConvertVniToUnicode(benchmark::State& state) { convert(state, "VNI", "UNICODE"); }
void BM_ConvertUnicodeToTcvn3(benchmark::State& state) { convert(state, "UNICODE", "TCVN3"); }
void BM_ConvertTcvn3ToUnicode(benchmark::State& state) { convert(state, "TCVN3", "UNICODE"); }
void BM_ConvertVniToTcvn3(benchmark::State& state) { convert(state, "VNI", "TCVN3"); }
void BM_ConvertUnicodeToComposite(benchmark::State& state) { convert(state, "UNICODE", "COMPOSITE"); }
void BM_ConvertCompositeToUnicode(benchmark::State& state) { convert(state, "COMPOSITE", "UNICODE"); }
BENCHMARK(BM_ConvertUnicodeToVni)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertVniToUnicode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertUnicodeToTcvn3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertTcvn3ToUnicode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertVniToTcvn3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertUnicodeToComposite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertCompositeToUnicode)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillon

BENCHMARK_MAIN();
