// Whole sentences typed through the stand-in desktop in each input method and
// output encoding, with the keys that end, edit and leave words.
#include "support/keyboard_fixture.h"

#include "platform/input_codes.h"

namespace quillon {
namespace {

// One sentence: the input method, the keys as the script types them, and the text expected on
// screen.
struct SentenceCase {
    InputMethod method;
    const char* script;
    const char* expected;
};

class SentenceTest : public KeyboardSideTest, public ::testing::WithParamInterface<SentenceCase> {};

TEST_P(SentenceTest, TypesTheSentence) {
    start(settings_with(GetParam().method));
    EXPECT_EQ(type(GetParam().script), GetParam().expected);
}

// In Telex2 a lone w stays w, while "[" gives ơ and "]" gives ư.
INSTANTIATE_TEST_SUITE_P(
    EachMethod, SentenceTest,
    ::testing::Values(SentenceCase{InputMethod::Telex, "Tieengs Vieetj raats hay. Xin chaof cacs banj!",
                                   "Tiếng Việt rất hay. Xin chào các bạn!"},
                      SentenceCase{InputMethod::Telex2, "Tooi ddi hocj w truwowngf [ ]", "Tôi đi học w trường ơ ư"},
                      SentenceCase{InputMethod::Vni, "Tie61ng Vie65t ra61t hay. Xin cha2o ca1c ba5n!",
                                   "Tiếng Việt rất hay. Xin chào các bạn!"},
                      SentenceCase{InputMethod::Viqr, "Tie^'ng Vie^.t ra^'t hay, xin cha`o",
                                   "Tiếng Việt rất hay, xin chào"}));

// After ". " and after Enter the next word gets a capital ("banj" gives "Bạn", "tooi" gives
// "Tôi"). The first word of the text stays as typed.
TEST_F(KeyboardSideTest, CapitalisesTheFirstLetterOfASentence) {
    start();
    EXPECT_EQ(type("xin chaof. banj khoer khoong?{Enter}tooi khoer"), "xin chào. Bạn khỏe không?\nTôi khỏe");
}

TEST_F(KeyboardSideTest, TerminalGetsNoCapitals) {
    start(default_settings(), TERMINAL_EXE);
    EXPECT_EQ(type("ls. vieetj{Enter}cd"), "ls. việt\ncd");
}

// Backspace takes the t off "việt", and the word stays current, so "ts" retones it to "viết".
// Backspace over a space brings "chào" back, and s then makes it "cháo".
TEST_F(KeyboardSideTest, BackspaceEditsTheWordAsTheScreenShowsIt) {
    start();
    EXPECT_EQ(type("vieetj{BS}ts"), "viết");
    // Back over the space, the previous word is current again.
    EXPECT_EQ(type(" chaof {BS}s"), "viết cháo");
}

// Esc and Tab end the word without typing into it. So the "e" after Esc does not join the earlier
// e, and "aa" after the tab starts a new word "â".
TEST_F(KeyboardSideTest, EscapeAndTabEndTheWord) {
    start();
    EXPECT_EQ(type("vie{Esc}ej{Tab}aa"), "vieẹ\tâ");
}

TEST_F(KeyboardSideTest, CapsLockAndShiftTypeCapitals) {
    start();
    desk.tap(vk::capital);
    EXPECT_EQ(type("VIEETJ nam"), "VIỆT nam");
    desk.tap(vk::capital);
}

// Composed output keeps the base letter and adds combining marks after it, dot below before
// circumflex.
TEST_F(KeyboardSideTest, OutputEncodingWithCombiningMarks) {
    QuillonSettings settings = default_settings();
    settings.outputEncoding = OutputEncoding::UnicodeComposed;
    start(settings);
    EXPECT_EQ(type("vieetj"), "vie\u0323\u0302t");
}

TEST_F(KeyboardSideTest, CharactersOutsideTheLayoutArriveAsUnicodeAndEndTheWord) {
    start();
    EXPECT_EQ(type("th\u00e9 vieetj \U0001F600"), "th\u00e9 việt \U0001F600");
}

TEST_F(KeyboardSideTest, ShortcutsWithCtrlTypeNothingAndEndTheWord) {
    start();
    play("vie");
    desk.key_down(vk::lcontrol);
    desk.tap('C');
    desk.key_up(vk::lcontrol);
    EXPECT_EQ(type("ej"), "vieẹ");
}

// "12x3+4=" gives 40, and 7/2 gives the fraction as 3.5.
TEST_F(KeyboardSideTest, QuickCalculatorTypesTheResult) {
    start();
    EXPECT_EQ(type("12x3+4= ok 7/2="), "12x3+4=40 ok 7/2=3.5");
}

// With Vietnamese off the calculator still answers, but "vieetj" stays as typed.
TEST_F(KeyboardSideTest, QuickCalculatorWorksInEnglishMode) {
    QuillonSettings settings = default_settings();
    settings.enabled = false;
    start(settings);
    EXPECT_EQ(type("1+2= vieetj"), "1+2=3 vieetj");
}

// The abbreviation "ko" expands when the space ends it, and the next word is then typed as usual.
TEST_F(KeyboardSideTest, AbbreviationExpandsAtTheWordEnd) {
    start();
    EXPECT_EQ(type("ko bieets"), "không biết");
}

}  // namespace
}  // namespace quillon
