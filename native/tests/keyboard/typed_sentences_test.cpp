// Whole sentences typed key by key through the calculator step and the
// composition driver; the expectation is what the application shows.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "encoding/output_encoding.h"
#include "typist.h"

namespace quillon::testing {
namespace {

// One sentence is run for every output encoding, with and without the browser's batch.
struct Sentence {
    const char* name;
    InputMethod method;
    // Backspace, Enter and Escape are written as '\b', '\n' and '\x1b', the characters `Typist`
    // takes for those keys.
    const char* keys;
    // What the user reads, in Unicode; the screen holds it in the output encoding.
    const char* shown;
    // Backspace inside a word rebuilds it from the screen, which VIQR cannot
    // be read back from: there the word is dropped and typing starts afresh,
    // and the screen shows this instead.
    const char* viqr_screen = nullptr;
};

// The expectations include auto-capitalisation, abbreviation expansion, English restored and the
// calculator at their defaults, because `settings_for` changes only the method and the encoding.
const Sentence SENTENCES[] = {
    {"telex_words", InputMethod::Telex, "xin chaof cacs banj", "Xin chào các bạn"},
    {"telex_marks_and_d", InputMethod::Telex, "ddaay laf nuwowcs Vieetj Nam", "Đây là nước Việt Nam"},
    {"capital_after_full_stop", InputMethod::Telex, "tooi ddi hocj. hom nay", "Tôi đi học. Hom nay"},
    {"capital_after_exclamation_and_question", InputMethod::Telex, "chaof! banj khoer khoong? toots",
     "Chào! Bạn khỏe không? Tốt"},
    {"capital_after_enter", InputMethod::Telex, "chaof\nbanj\n\nmai", "Chào\nBạn\n\nMai"},
    {"closing_bracket_keeps_sentence_end", InputMethod::Telex, "(xong.) roofi", "(Xong.) Rồi"},
    {"no_capital_after_comma", InputMethod::Telex, "vaang, dduwowcj", "Vâng, được"},
    {"typed_capitals", InputMethod::Telex, "HOCJ VIEEJT, KO vaf Ko ", "HỌC VIỆT, KO và Không "},
    {"abbreviations", InputMethod::Telex, "tooi ko bieets, dc chuw?", "Tôi không biết, được chư?"},
    {"abbreviation_follows_capital", InputMethod::Telex, "ko sao. dc ", "Không sao. Được "},
    {"auto_correct", InputMethod::Telex, "ntn vaayj ", "Như thế nào vậy "},
    {"no_expansion_after_full_stop_or_at", InputMethod::Telex, "ghi.dc ban@ko ", "Ghi.dc ban@ko "},
    {"no_expansion_after_slash_colon_or_digit", InputMethod::Telex, "a/ko b:dc 5vn ", "A/ko b:dc 5vn "},
    {"english_restored_after_full_stop", InputMethod::Telex, "ghi.fox ", "Ghi.fox "},
    {"english_restored", InputMethod::Telex, "the fox ", "The fox "},
    {"backspace_mid_word", InputMethod::Telex, "vieejt\bc nam", "Việc nam", "Vie^.c nam"},
    {"backspace_to_empty_word", InputMethod::Telex, "ab\b\bxin", "Xin", "xin"},
    {"backspace_after_word", InputMethod::Telex, "xin chaof \bs", "Xin cháo"},
    {"two_spaces_two_backspaces", InputMethod::Telex, "bao  \b\bf", "Bào"},
    {"backspace_over_full_stop_ends_no_sentence", InputMethod::Telex, "xong.\b moi", "Xong moi"},
    {"calculator_in_vietnamese_mode", InputMethod::Telex, "12x3= ", "12x3=36 "},
    {"escape_ends_word", InputMethod::Telex,
     "aa\x1b"
     "a",
     "Âa"},
    {"vni_words", InputMethod::Vni, "xin cha2o Vie65t Nam", "Xin chào Việt Nam"},
    {"vni_digit_inside_word", InputMethod::Vni, "a1 b2", "Á b2"},
    {"vni_calculator_walks_raw_keys", InputMethod::Vni, "a1+2=", "Á+2=3"},
    {"vni_backspace_mid_word", InputMethod::Vni, "vie65t\bc", "Việc", "Vie^.c"},
    {"viqr_words", InputMethod::Viqr, "xin cha`o Vie^.t Nam", "Xin chào Việt Nam"},
    {"viqr_backspace_after_word", InputMethod::Viqr, "cha`o \b'", "Cháo"},
    {"telex2_words", InputMethod::Telex2, "nh]ngx v[is", "Những với"},
    {"telex2_bracket_starts_word", InputMethod::Telex2, "[n", "ơn"},
};

// The screen holds `shown` converted to each of these encodings, so a sentence's expectation is
// written once in Unicode.
const OutputEncoding ENCODINGS[] = {
    OutputEncoding::Unicode, OutputEncoding::UnicodeComposed, OutputEncoding::Tcvn3, OutputEncoding::VniWindows,
    OutputEncoding::Viqr,    OutputEncoding::Windows1258,
};

using SentenceParam = std::tuple<Sentence, OutputEncoding, bool>;

class TypedSentence : public ::testing::TestWithParam<SentenceParam> {};

TEST_P(TypedSentence, ShowsTheTextInTheOutputEncoding) {
    // `browser` makes each action go through the browser batch, and the screen must come out the
    // same as without it.
    auto [sentence, encoding, browser] = GetParam();
    Typist typist(settings_for(sentence.method, encoding));
    typist.browser = browser;
    typist.type(std::string_view(sentence.keys));
    // Only VIQR with a `viqr_screen` given departs from the converted `shown`. A sentence with no
    // `viqr_screen` is expected to convert like the others.
    if (encoding == OutputEncoding::Viqr && sentence.viqr_screen) {
        EXPECT_EQ(typist.screen_utf8(), sentence.viqr_screen);
    } else {
        EXPECT_EQ(typist.screen_utf8(), encode_output(sentence.shown, encoding));
    }
}

// Test names may hold only letters, digits and underscores, so the '-' in encoding names becomes
// '_', and "_browser" keeps the two batch styles apart.
std::string param_name(const ::testing::TestParamInfo<SentenceParam>& info) {
    auto [sentence, encoding, browser] = info.param;
    std::string name = sentence.name;
    name += "_";
    for (char c : std::string(output_encoding_name(encoding))) name += (c == '-') ? '_' : c;
    if (browser) name += "_browser";
    return name;
}

// The cross product is 30 sentences times 6 encodings times 2 batch styles, 360 cases, each on a
// fresh `Typist`.
INSTANTIATE_TEST_SUITE_P(AllEncodings, TypedSentence,
                         ::testing::Combine(::testing::ValuesIn(SENTENCES), ::testing::ValuesIn(ENCODINGS),
                                            ::testing::Values(false, true)),
                         param_name);

}  // namespace
}  // namespace quillon::testing
