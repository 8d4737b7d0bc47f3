/*
 * Checks the key-to-word transform of the Telex, Telex 2, VNI and VIQR methods, and what it costs
 * in heap allocations. transform_word turns a whole run of raw keys into a Word, so each case
 * gives the full key sequence and the word shown after the last key. The old_style flag chooses
 * the tone placement, and auto_english chooses whether keys that look English are rolled back to
 * the typed letters. A round-trip test spells words with to_raw_keys and types them back. The
 * allocation tests read heap_allocations around transform_word, process_key, process_key_into and
 * a kept WordWalk.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "telex/engine.h"
#include "telex/raw_keys.h"
#include "telex/transform_word.h"
#include "support/heap_counter.h"
#include "text/utf.h"

namespace quillon {
namespace {

constexpr auto TELEX = InputMethod::Telex;
constexpr auto TELEX2 = InputMethod::Telex2;
constexpr auto VNI = InputMethod::Vni;
constexpr auto VIQR = InputMethod::Viqr;

// A fresh Word per call, so nothing is carried between cases; the result is the Word's letters in
// UTF-8.
std::string transform(InputMethod method, std::string_view raw, bool old_style, bool auto_english) {
    Word word;
    transform_word(method, utf8_to_u32(raw), word, old_style, auto_english);
    return u32_to_utf8(word.view());
}

struct Case {
    InputMethod method;
    const char* raw;
    const char* word;
};

// Every case runs with the same two flags, and the failure message prints the raw keys and the
// method as its enum number.
void expect_all(const std::vector<Case>& cases, bool old_style, bool auto_english) {
    for (const Case& c : cases) {
        EXPECT_EQ(transform(c.method, c.raw, old_style, auto_english), c.word)
            << "raw keys: " << c.raw << " (method " << static_cast<int>(c.method) << ")";
    }
}

TEST(TransformWord, TelexMarksTonesAndD) {
    // With auto_english on, a tone key with no vowel before it stays a letter ("f"), a later tone
    // key replaces an earlier one ("asf"), z removes a tone ("asz"), and a tone key after a final
    // consonant still lands on the vowel ("text" gives tẽt).
    expect_all({{TELEX, "vieetj", "việt"},
                {TELEX, "tieengs", "tiếng"},
                {TELEX, "nguwowif", "người"},
                {TELEX, "nguowif", "người"},
                {TELEX, "duowcj", "dược"},
                {TELEX, "truwowng", "trương"},
                {TELEX, "thuowng", "thương"},
                {TELEX, "thuwong", "thương"},
                {TELEX, "thwowng", "thương"},
                {TELEX, "muaw", "mưa"},
                {TELEX, "mwa", "mưa"},
                {TELEX, "quaw", "quă"},
                {TELEX, "quow", "quơ"},
                {TELEX, "uow", "uơ"},
                {TELEX, "uwoc", "ươc"},
                {TELEX, "aa", "â"},
                {TELEX, "aw", "ă"},
                {TELEX, "ow", "ơ"},
                {TELEX, "uw", "ư"},
                {TELEX, "w", "ư"},
                {TELEX, "W", "Ư"},
                {TELEX, "sw", "sư"},
                {TELEX, "dd", "đ"},
                {TELEX, "dad", "đa"},
                {TELEX, "dangd", "đang"},
                {TELEX, "ddi", "đi"},
                {TELEX, "Aa", "Â"},
                {TELEX, "aA", "â"},
                {TELEX, "AW", "Ă"},
                {TELEX, "Dd", "Đ"},
                {TELEX, "VIEETJ", "VIỆT"},
                {TELEX, "Dduwowngf", "Đường"},
                {TELEX, "f", "f"},
                {TELEX, "asf", "à"},
                {TELEX, "asz", "a"},
                {TELEX, "aszs", "á"},
                {TELEX, "tex", "tẽ"},
                {TELEX, "text", "tẽt"},
                {TELEX, "khoongr", "khổng"},
                {TELEX, "", ""}},
               true, true);
}

TEST(TransformWord, ToneKeysTypedEarly) {
    // Tone and mark keys may come before the vowel letters they belong to: in "vijeet" the nặng
    // typed after i ends on ê once ê appears.
    expect_all({{TELEX, "vijeet", "việt"},
                {TELEX, "hoafn", "hoàn"},
                {TELEX, "tieesng", "tiếng"},
                {TELEX, "nguowfi", "người"},
                {VNI, "Vie65t", "Việt"},
                {VNI, "nguo72i", "người"},
                {VIQR, "vie^.t", "việt"},
                {VIQR, "nu+o+'c", "nước"}},
               true, true);
}

TEST(TransformWord, OldAndNewToneStyles) {
    // With a final consonant the tone goes on the second vowel in both styles, so "hoafn" is
    // "hoàn" in either list.
    const std::vector<Case> old_style = {{TELEX, "hoaf", "hòa"},
                                         {TELEX, "thuyr", "thủy"},
                                         {TELEX, "hoef", "hòe"},
                                         {VNI, "hoa2", "hòa"},
                                         {TELEX, "hoafn", "hoàn"}};
    const std::vector<Case> new_style = {{TELEX, "hoaf", "hoà"},
                                         {TELEX, "thuyr", "thuỷ"},
                                         {TELEX, "hoef", "hoè"},
                                         {VNI, "hoa2", "hoà"},
                                         {TELEX, "hoafn", "hoàn"}};
    expect_all(old_style, true, true);
    expect_all(new_style, false, true);
}

TEST(TransformWord, UndoByRepeatedKeys) {
    // A third repeat of a mark or tone key undoes it and leaves the keys as letters. In these
    // cases the letters typed after an undo stay literal too, so "caaaf" gives "caaf" rather than
    // a toned word.
    expect_all(
        {{TELEX, "aaa", "aa"},     {TELEX, "aaas", "aas"},   {TELEX, "aww", "aw"},        {TELEX, "oww", "ow"},
         {TELEX, "uww", "uw"},     {TELEX, "www", "ww"},     {TELEX, "ddd", "dd"},        {TELEX, "dadd", "dad"},
         {TELEX, "ddad", "ddad"},  {TELEX, "ass", "as"},     {TELEX, "asss", "ass"},      {TELEX, "tesst", "test"},
         {TELEX, "seeen", "seen"}, {TELEX, "caaaf", "caaf"}, {TELEX, "caaaaf", "caaaaf"}, {TELEX, "uoow", "uoow"},
         {VNI, "d99", "d9"},       {VNI, "a66", "a6"},       {VNI, "a11", "a1"},          {VNI, "e66", "e6"},
         {VIQR, "a^^", "a^"}},
        true, true);
}

TEST(TransformWord, AutoEnglishOffKeepsTransforming) {
    // Without the English rules, a tone key typed again after its undo applies once more ("asss"
    // gives ás), and mark keys act wherever they fit ("aaw" gives âư).
    expect_all({{TELEX, "uwo", "ưo"},
                {TELEX, "ass", "as"},
                {TELEX, "asss", "ás"},
                {TELEX, "class", "clas"},
                {TELEX, "boss", "bos"},
                {TELEX, "kiss", "kis"},
                {TELEX, "assert", "ảset"},
                {TELEX, "basks", "baks"},
                {TELEX, "fee", "fê"},
                {TELEX, "uoow", "uôư"},
                {TELEX, "aaw", "âư"},
                {TELEX, "awa", "ăa"},
                {TELEX, "was", "ứa"},
                {VNI, "a68", "â8"}},
               true, false);
}

TEST(TransformWord, EnglishRollBacks) {
    // With the English rules, the same keys come back exactly as typed when the result would not
    // be a Vietnamese word ("class", "aaw"), longer words with capitals included.
    expect_all({{TELEX, "uwo", "uwo"},
                {TELEX, "class", "class"},
                {TELEX, "boss", "boss"},
                {TELEX, "kiss", "kiss"},
                {TELEX, "assert", "assert"},
                {TELEX, "basks", "basks"},
                {TELEX, "fee", "fee"},
                {TELEX, "aaw", "aaw"},
                {TELEX, "awa", "awa"},
                {TELEX, "Classes", "Classes"},
                {TELEX, "offering", "offering"},
                {TELEX, "hurried", "hurried"},
                {TELEX, "asbs", "asbs"},     // a tone key repeated apart on no syllable
                {TELEX, "baaao", "baaao"}},  // a vowel after an undo
               true, true);
    // The same two key runs end as "abs" and "baao" with the English rules off, so the as-typed
    // results above come from those rules.
    expect_all({{TELEX, "asbs", "abs"}, {TELEX, "baaao", "baao"}}, true, false);
}

TEST(TransformWord, InvalidSyllablesLeftAlone) {
    // Keys that cannot make a syllable, and tone keys after them, are left as typed in every
    // method.
    expect_all({{TELEX, "hello", "hello"},
                {TELEX, "thinkf", "thinkf"},
                {TELEX, "bcd", "bcd"},
                {TELEX, "xyz", "xyz"},
                {VNI, "xyz1", "xyz1"},
                {VIQR, "b.", "b."}},
               true, true);
}

TEST(TransformWord, OtherMethods) {
    // VNI uses digits and VIQR punctuation for marks, and a 0 in VNI clears the tone ("a10" gives
    // a). In Telex 2 the brackets give ư and ơ, while a lone w stays a letter but still adds a
    // horn after u.
    expect_all({{VNI, "vie6t5", "việt"},    {VNI, "d9i", "đi"},   {VNI, "di9", "đi"},
                {VNI, "a10", "a"},          {VNI, "u7o7", "uơ"},  {VNI, "nguo72", "nguờ"},
                {VNI, "mua7", "mưa"},       {VNI, "muo7", "muơ"}, {VNI, "qua7", "qưa"},
                {VNI, "ba8", "bă"},         {VNI, "Ba6", "Bâ"},   {VNI, "a0", "a0"},
                {VNI, "aa", "aa"},          {VNI, "dd", "dd"},    {VIQR, "a.", "ạ"},
                {VIQR, ".", "."},           {VIQR, "ba?", "bả"},  {VIQR, "ddi", "đi"},
                {VIQR, "a(", "ă"},          {VIQR, "o*", "ơ"},    {VIQR, "DDu+o+`ng", "Đường"},
                {TELEX2, "]", "ư"},         {TELEX2, "}", "Ư"},   {TELEX2, "tr]ng", "trưng"},
                {TELEX2, "kh]ng", "khưng"}, {TELEX2, "[", "ơ"},   {TELEX2, "w", "w"},
                {TELEX2, "ww", "ww"},       {TELEX2, "uw", "ư"},  {TELEX2, "uww", "uw"}},
               true, true);
}

// Spelling a word in a method's keys and typing them gives the word back.
TEST(TransformWord, TypedWordsComeBackInEveryMethod) {
    constexpr std::string_view WORDS[] = {
        "người",  "không",   "được",   "những", "trong", "với",    "của",   "một",   "đã",     "việt",
        "thương", "trường",  "nguyễn", "quyết", "định",  "giữa",   "giới",  "đường", "hoà",    "thuỷ",
        "khoảng", "nghiêng", "chuyện", "tiếng", "ướt",   "quả",    "gì",    "yêu",   "khuya",  "ngoài",
        "thuở",   "huơ",     "khuỷu",  "uống",  "ước",   "yểu",    "ỉu",    "quýt",  "quyển",  "giặt",
        "gìn",    "nghĩa",   "ngoằn",  "ngoèo", "khoèo", "xoẹt",   "hoạch", "tuyệt", "xoáy",   "rượu",
        "hươu",   "cứu",     "mười",   "bưởi",  "đũa",   "thuê",   "huệ",   "quê",   "khuyên", "đứng",
        "trăng",  "Ăn",      "ĂN",     "ĐƯỜNG", "VIỆT",  "Nguyễn", "Đà",    "Nẵng",  "Huế",    "oằn",
    };
    for (const InputMethod method : {TELEX, TELEX2, VNI, VIQR}) {
        for (std::string_view word : WORDS) {
            // Each word must be spellable in each method. The round trip runs in the new tone
            // style, which the listed forms "hoà" and "thuỷ" need.
            const auto raw = to_raw_keys(method, word);
            ASSERT_TRUE(raw) << word;
            EXPECT_EQ(transform(method, *raw, false, true), word)
                << *raw << " (method " << static_cast<int>(method) << ")";
        }
    }
}

// Punctuation after a word types itself: the word before it stays as it was.
TEST(TransformWord, PunctuationAfterAWordIsAPlainAppend) {
    // A trailing ? or . in VIQR is otherwise a tone key; after a complete word it is appended as
    // punctuation and the word before it stays.
    expect_all({{VIQR, "kho^ng?", "không?"},
                {VIQR, "kho^ng.", "không."},
                {VIQR, "kho^ng??", "không??"},
                {VIQR, "vie^.t.", "việt."},
                {VIQR, "ba?n.", "bản."},
                {TELEX2, "vieetj]", "việt]"},
                {TELEX2, "hoaf]", "hòa]"},
                {TELEX2, "ba]", "ba]"},
                {TELEX2, "]]", "ư]"}},
               true, true);
    // Without the English rules nothing is rolled back in the first place.
    expect_all({{VIQR, "kho^ng?", "không?"}, {TELEX2, "]]", "ưư"}}, true, false);
}

// In Telex 2 the ư of a bracket is no lone w: a w after it keeps the bracket.
TEST(TransformWord, LoneWUndoIsTelexOnly) {
    expect_all({{TELEX2, "]w", "]w"}, {TELEX, "ww", "w"}, {TELEX, "Ww", "W"}}, true, true);
    // With the English rules off, Telex 2 keeps the bracket's ư and appends the w as a letter.
    expect_all({{TELEX2, "]w", "ưw"}}, true, false);
}

// A mark that check B takes back is gone however long the word is.
TEST(TransformWord, RollBackRestoresLongWordsExactly) {
    const std::string sixteen(16, 'b');
    // Seventeen characters come before the vowels, so the marked letter lies past the sixteen
    // characters the allocation tests stay within; the expected output is the raw input itself.
    expect_all({{TELEX, ("ñ" + sixteen + "aa").c_str(), ("ñ" + sixteen + "aa").c_str()},
                {TELEX, ("ñ" + sixteen + "uow").c_str(), ("ñ" + sixteen + "uow").c_str()},
                {TELEX, ("ñ" + sixteen + "aw").c_str(), ("ñ" + sixteen + "aw").c_str()}},
               true, true);
    std::string held(1024, 'a');
    // A held key of 1024 a's must come back unchanged with both flags on.
    EXPECT_EQ(transform(TELEX, held, true, true), held);
}

// Every key of a word up to 16 characters, in every method, without the heap.
TEST(TransformWord, WordsUpToSixteenCharactersNeedNoHeap) {
    // The runs are at most sixteen keys and mix mark, tone, undo, bracket and punctuation keys;
    // every prefix is typed in each method with both settings of auto_english.
    const std::vector<std::pair<InputMethod, std::u32string>> typed = {
        {TELEX, U"nghieengx"},         {TELEX, U"Dduwowngf"},        {TELEX, U"khuyeenhf"},
        {TELEX, U"ngoasiwwxxzzddaa"},  {TELEX, U"classroomsassess"}, {TELEX, U"ñbbbbbbbbbbbbbaa"},
        {TELEX2, U"ng][uwowif]]ww{}"}, {VNI, U"nghie6ng4"},          {VNI, U"d9u7o7ng2a66a88"},
        {VIQR, U"nghie^~ng"},          {VIQR, U"DDu+o+`ng??..^^"},   {VIQR, U"kho^ng?"},
    };
    // One Word serves every call, and the counter must not move during any of them.
    Word word;
    for (const auto& [method, raw] : typed) {
        for (std::size_t typed_keys = 1; typed_keys <= raw.size(); ++typed_keys) {
            for (bool auto_english : {true, false}) {
                const long before = heap_allocations.load();
                transform_word(method, std::u32string_view(raw).substr(0, typed_keys), word, true, auto_english);
                EXPECT_EQ(heap_allocations.load(), before) << u32_to_utf8(raw.substr(0, typed_keys));
            }
        }
    }
}

// For words up to 16 characters the keyboard side's entry allocates at most
// its answer, whatever it decides (short English kept as typed, punctuation
// behind a word).
TEST(TransformWord, ProcessKeyAllocatesNothingButItsAnswer) {
    const std::vector<std::pair<InputMethod, std::string>> typed = {
        {TELEX, "nghieengx"},
        {TELEX, "Dduwowngf"},
        {TELEX, "classroomsassess"},
        {TELEX, "was"},
        {TELEX, "as"},
        {TELEX2, "as]]"},
        {TELEX2, "vieetj]"},
        {VNI, "d9u7o7ng2a66a88"},
        {VIQR, "DDu+o+`ng??..^^"},
        {VIQR, "kho^ng?."},
        {TELEX, "aaaaaaaaaaaaaaaa"},
        {TELEX2, "ññññññññ]"},
    };
    for (const auto& [method, raw] : typed) {
        // Each method gets its own engine built from the default settings, with only the input
        // method changed.
        QuillonSettings settings = default_settings();
        settings.inputMethod = method;
        const TypingEngine engine = TypingEngine::create(std::move(settings));
        for (std::size_t typed_keys = 1; typed_keys <= raw.size(); ++typed_keys) {
            // Each prefix is tried once with the previous word's language undecided and once with
            // it English.
            for (WordLanguage previous : {WORD_UNDECIDED, WORD_ENGLISH}) {
                const std::string_view keys = std::string_view(raw).substr(0, typed_keys);
                const long before = heap_allocations.load();
                const std::string shown = process_key(engine, keys, previous);
                // The returned string may cost one allocation; anything more fails the test.
                EXPECT_LE(heap_allocations.load() - before, 1) << keys;
            }
        }
    }
}

// The keyboard side keeps one answer buffer for the whole session: once it
// has grown, no key of an ordinary word allocates, and the answer is the one
// a fresh string gets.
TEST(TransformWord, ProcessKeyIntoAReusedBufferAllocatesNothing) {
    const std::vector<std::pair<InputMethod, std::string>> typed = {
        {TELEX, "nghieengx"},
        {TELEX, "Dduwowngf"},
        {TELEX, "classroomsassess"},
        {TELEX, "was"},
        {TELEX2, "vieetj]"},
        {VNI, "d9u7o7ng2a66a88"},
        {VIQR, "kho^ng?."},
        {TELEX, "internationalisationsxxxxxxxxxx"},  // 31 keys, beyond a string's inline bytes
    };
    std::string shown;
    // Reserving 128 bytes up front lets even the 31-key word fit, so any allocation counted inside
    // the loop comes from the engine.
    shown.reserve(128);
    for (const auto& [method, raw] : typed) {
        QuillonSettings settings = default_settings();
        settings.inputMethod = method;
        const TypingEngine engine = TypingEngine::create(std::move(settings));
        for (std::size_t typed_keys = 1; typed_keys <= raw.size(); ++typed_keys) {
            for (WordLanguage previous : {WORD_UNDECIDED, WORD_ENGLISH}) {
                const std::string_view keys = std::string_view(raw).substr(0, typed_keys);
                const long before = heap_allocations.load();
                process_key_into(shown, engine, keys, previous);
                EXPECT_EQ(heap_allocations.load(), before) << keys;
                // This second call builds a fresh answer and may allocate, but it runs after the
                // count was checked; it ties process_key_into to the answer process_key gives.
                EXPECT_EQ(shown, process_key(engine, keys, previous)) << keys;
            }
        }
    }
}

// With the walk kept between keys, once the buffers have room no key of a
// word allocates, however long the word, nor does a Backspace.
TEST(TransformWord, KeptWalkAllocatesNothingOnceAWordIsUnderWay) {
    const std::vector<std::pair<InputMethod, std::string>> typed = {
        {TELEX, "nghieengx"}, {TELEX, "Dduwowngf"},           {TELEX, "classroomsassess"},
        {TELEX, "was"},       {TELEX2, "vieetj]]]"},          {VNI, "d9u7o7ng2a66a88"},
        {VIQR, "kho^ng?."},   {TELEX, std::string(200, 'a')}, {TELEX, "ba" + std::string(200, 's')},
    };
    std::string shown;
    // The walk lives across methods and passes and is reset at the start of each pass, so its
    // buffers keep whatever room they have grown.
    WordWalk walk;
    for (const auto& [method, raw] : typed) {
        QuillonSettings settings = default_settings();
        settings.inputMethod = method;
        const TypingEngine engine = TypingEngine::create(std::move(settings));
        // The first pass grows the buffers; the second types the word again.
        for (int pass = 0; pass < 2; ++pass) {
            reset_word_walk(walk);
            for (std::size_t typed_keys = 1; typed_keys <= raw.size(); ++typed_keys) {
                const std::string_view keys = std::string_view(raw).substr(0, typed_keys);
                const long before = heap_allocations.load();
                process_key_into(shown, engine, keys, WORD_UNDECIDED, walk);
                // Only the second pass is counted; by then the buffers already have the room the
                // first pass gave them.
                if (pass == 1) {
                    // A Backspace steps the walk back, and the key comes again.
                    process_key_into(shown, engine, keys.substr(0, keys.size() - 1), WORD_UNDECIDED, walk);
                    process_key_into(shown, engine, keys, WORD_UNDECIDED, walk);
                    // The count covers the key, the Backspace and the repeated key together.
                    EXPECT_EQ(heap_allocations.load(), before) << keys;
                }
            }
        }
    }
}

// A held key makes a word of thousands of keys; decoding it one key at a
// time must not copy the buffer on every key.
TEST(WordBuffer, LongRunsGrowTheBufferByDoubling) {
    // 4096 keys of one letter, as a held key would give.
    const std::string raw(4096, 'a');
    const long before = heap_allocations.load();
    Word keys;
    decode_utf8(raw, keys);
    EXPECT_EQ(keys.size(), raw.size());
    // A copy on every key would cost thousands of allocations; growing by doubling stays within
    // eight for 4096 letters.
    EXPECT_LE(heap_allocations.load() - before, 8);
}

}  // namespace
}  // namespace quillon
