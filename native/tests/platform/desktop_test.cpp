// The stand-in desktop as tests and the desk driver rely on it: the edit box,
// the key state, the layout, the registry and the script language.
#include <gtest/gtest.h>

#include <variant>

#include "platform/input_codes.h"
#include "testing/standin/desktop.h"
#include "testing/standin/desktop_script.h"

namespace quillon {
namespace {

// A keyboard hook that swallows the keys it is told to.
std::uint32_t swallowed_vk = 0;
// A hook is a plain function with no context, so the key to swallow is a global. The test that
// sets it puts it back to 0. A return of 1 swallows the event.
std::intptr_t swallowing_proc(int, std::uintptr_t, const KeyHookEvent& event) noexcept {
    return event.vk_code == swallowed_vk ? 1 : 0;
}

class DesktopTest : public ::testing::Test {
protected:
    Desktop desk;

    void SetUp() override { desk.open_app("notepad.exe"); }

    // The script must parse. The returned text is the whole foreground box, including earlier
    // calls.
    std::string type(std::string_view script) {
        auto steps = parse_desk_script(script);
        EXPECT_TRUE(std::holds_alternative<std::vector<ScriptStep>>(steps));
        play_desk_script(desk, std::get<std::vector<ScriptStep>>(steps));
        return desk.foreground_text();
    }
};

TEST_F(DesktopTest, EditBoxAppliesKeysAsWindowsDoes) {
    // "{{" and "}}" type single braces, and Esc types nothing. The two backspaces then remove "b"
    // and the tab.
    EXPECT_EQ(type("Hi, {{you}}!{Enter}a{Tab}b{Esc}"), "Hi, {you}!\na\tb");
    EXPECT_EQ(type("{BS}{BS}"), "Hi, {you}!\na");
}

TEST_F(DesktopTest, UnicodeUnitsMakeOneCharacterThatOneBackspaceDeletes) {
    // The emoji is two UTF-16 units yet one backspace removes it, after the first backspace
    // removes ệ.
    EXPECT_EQ(type("x\U0001F600\u1EC7"), "x\U0001F600\u1EC7");
    EXPECT_EQ(type("{BS}{BS}"), "x");
}

// The edit box reads a Unicode unit as the character it stands for, a
// backspace included.
TEST_F(DesktopTest, UnicodeBackspaceDeletesAsTheKeyDoes) { EXPECT_EQ(type("ab\b"), "a"); }

// With Ctrl held, neither the letter nor the backspace changes the text.
TEST_F(DesktopTest, KeysWithCtrlTypeNothing) {
    desk.key_down(vk::lcontrol);
    desk.tap('V');
    desk.tap(vk::back);
    desk.key_up(vk::lcontrol);
    EXPECT_EQ(desk.foreground_text(), "");
}

TEST_F(DesktopTest, CapsLockTogglesOnItsPressAndShiftInvertsIt) {
    desk.tap(vk::capital);
    EXPECT_TRUE(desk.caps_lock_on());
    EXPECT_EQ(type("aB1!"), "aB1!");
    desk.key_down(vk::lshift);
    // With Caps Lock on, Shift+A types 'a' and a plain A types 'A'.
    desk.tap('A');
    desk.key_up(vk::lshift);
    desk.tap('A');
    EXPECT_EQ(desk.foreground_text(), "aB1!aA");
}

TEST_F(DesktopTest, SwallowedEventsChangeNeitherKeyStateNorText) {
    desk.install_keyboard_hook(&swallowing_proc);
    // A swallowed key-down leaves no key marked down. The script's 'q' is swallowed too, so "wq"
    // types only "w".
    swallowed_vk = 'Q';
    desk.key_down('Q');
    EXPECT_FALSE(desk.key_is_down('Q'));
    EXPECT_TRUE(desk.keys_left_down().empty());
    desk.key_up('Q');
    EXPECT_EQ(type("wq"), "w");
    swallowed_vk = 0;
}

TEST_F(DesktopTest, KeyLeftDownIsReportedPerWindow) {
    desk.key_down('K');
    // Opening a second window takes the foreground, so the key-up goes there. The first window
    // reports K as left down.
    desk.open_app("notepad.exe");
    desk.key_up('K');
    EXPECT_EQ(desk.keys_left_down(), std::vector<std::uint16_t>{'K'});
}

TEST_F(DesktopTest, InjectedRecordsComeBackTaggedUnlessHeld) {
    // The test holds both records, releases them to type â once, then drops a second pair.
    // limit_next_send(1) takes only the key-down of the third pair, and releasing it types the
    // second â.
    const KeyInputRecord records[] = {{0, u'\u00E2', input_flag::unicode, 0, 42},
                                      {0, u'\u00E2', input_flag::unicode | input_flag::key_up, 0, 42}};
    desk.hold_injected(true);
    EXPECT_EQ(desk.send_input(records), 2u);
    EXPECT_EQ(desk.records_in_flight(), 2u);
    EXPECT_EQ(desk.foreground_text(), "");
    desk.release_injected();
    EXPECT_EQ(desk.foreground_text(), "\u00E2");
    desk.send_input(records);
    desk.drop_injected();
    desk.limit_next_send(1);
    EXPECT_EQ(desk.send_input(records), 1u);
    desk.release_injected();
    EXPECT_EQ(desk.foreground_text(), "\u00E2\u00E2");
}

TEST_F(DesktopTest, ProgramsLiveInTheirFolders) {
    // An elevated program gives no path. A buffer of 10 units is too small for writer's path and
    // also gives none.
    const WindowHandle elevated = desk.open_app("taskmgr.exe");
    EXPECT_FALSE(desk.process_image_path(desk.window_process_id(elevated), 1024).has_value());
    const WindowHandle unknown = desk.open_app("writer.exe");
    EXPECT_EQ(desk.process_image_path(desk.window_process_id(unknown), 1024), u"C:\\Program Files\\writer\\writer.exe");
    EXPECT_FALSE(desk.process_image_path(desk.window_process_id(unknown), 10).has_value());
    EXPECT_EQ(desk.user_notification_state(), NOTIFICATION_STATE_ACCEPTS_NOTIFICATIONS);
}

TEST(DesktopRegistryTest, AnswersAsTheSystemRegistryDoes) {
    DesktopRegistry registry;
    registry.put_text(u"A\\B\\one", u"V", u"text");
    RegistryKey key = 0;
    // Key and value names match whatever their case.
    EXPECT_EQ(registry.open_user_key(u"a\\b", false, key), REGISTRY_OK);
    std::array<char16_t, 4> name{};
    std::uint32_t length = name.size();
    EXPECT_EQ(registry.enum_subkey(key, 0, name, length), REGISTRY_OK);
    EXPECT_EQ(std::u16string(name.data(), length), u"one");
    length = name.size();
    EXPECT_EQ(registry.enum_subkey(key, 1, name, length), REGISTRY_NO_MORE_ITEMS);
    std::array<char16_t, 5> value{};
    std::uint32_t size = value.size() * 2;
    EXPECT_EQ(registry.get_text_value(key, u"ONE", u"v", value, size), REGISTRY_OK);
    // Sizes are in bytes: "text" plus its zero is 5 units, which is 10 bytes. The 4-unit buffer (8
    // bytes) gets MORE_DATA, and a missing value name gets NOT_FOUND. After close, no keys stay
    // open.
    EXPECT_EQ(size, 10u);
    std::array<char16_t, 4> small{};
    size = small.size() * 2;
    EXPECT_EQ(registry.get_text_value(key, u"one", u"V", small, size), REGISTRY_MORE_DATA);
    EXPECT_EQ(registry.get_text_value(key, u"one", u"W", small, size), REGISTRY_NOT_FOUND);
    registry.close_key(key);
    EXPECT_EQ(registry.open_key_count(), 0u);
    EXPECT_EQ(registry.open_user_key(u"A\\C", false, key), REGISTRY_NOT_FOUND);
}

struct ScriptCase {
    const char* script;
    std::size_t steps;
};

class ScriptTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptTest, Parses) {
    auto parsed = parse_desk_script(GetParam().script);
    ASSERT_TRUE(std::holds_alternative<std::vector<ScriptStep>>(parsed)) << GetParam().script;
    EXPECT_EQ(std::get<std::vector<ScriptStep>>(parsed).size(), GetParam().steps);
}

// Each character is one step, ệ included, and "{{}}" is two. A chord is one step. 1000000000 is
// the largest wait allowed.
INSTANTIATE_TEST_SUITE_P(Scripts, ScriptTest,
                         ::testing::Values(ScriptCase{"", 0}, ScriptCase{"vi\u1EC7t", 4}, ScriptCase{"{{}}", 2},
                                           ScriptCase{"{BS}{Enter}{Tab}{Esc}{Click}", 5},
                                           ScriptCase{"{Ctrl+Shift}{Alt+Shift}{Ctrl+Space}", 3},
                                           ScriptCase{"{App:chrome.exe}{Wait:250}", 2},
                                           ScriptCase{"{Wait:1000000000}", 1}));

struct BadScriptCase {
    const char* script;
    std::size_t offset;
};

class BadScriptTest : public ::testing::TestWithParam<BadScriptCase> {};

TEST_P(BadScriptTest, IsRefusedWhereItGoesWrong) {
    auto parsed = parse_desk_script(GetParam().script);
    ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed)) << GetParam().script;
    EXPECT_EQ(std::get<ScriptError>(parsed).offset, GetParam().offset);
    EXPECT_FALSE(std::get<ScriptError>(parsed).message.empty());
}

// The offset is the byte where the bad part starts: a stray brace, a lowercase key name, a wait
// that is empty, negative, has a unit or is too large, an empty app name, or a byte that is not
// UTF-8.
INSTANTIATE_TEST_SUITE_P(Scripts, BadScriptTest,
                         ::testing::Values(BadScriptCase{"ab{", 2}, BadScriptCase{"a}b", 1}, BadScriptCase{"{bs}", 0},
                                           BadScriptCase{"x{Wait:}", 1}, BadScriptCase{"{Wait:-5}", 0},
                                           BadScriptCase{"{Wait:5ms}", 0}, BadScriptCase{"{App:}", 0},
                                           BadScriptCase{"a\xFF", 1}, BadScriptCase{"{Wait:1000000001}", 0},
                                           BadScriptCase{"{Wait:18446744073709}", 0}));

TEST(ScriptPlayTest, ChordReleasesTheSecondKeyFirst) {
    Desktop desk;
    desk.open_app("notepad.exe");
    std::vector<std::string> lines;
    desk.set_trace([&](std::string_view line) { lines.emplace_back(line); });
    // The chord's first key goes down first and comes up last, and no key is left down.
    play_desk_script(desk, std::get<std::vector<ScriptStep>>(parse_desk_script("{Alt+Shift}")));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("down vk 0xA4"), std::string::npos);
    EXPECT_NE(lines[1].find("down vk 0xA0"), std::string::npos);
    EXPECT_NE(lines[2].find("up   vk 0xA0"), std::string::npos);
    EXPECT_NE(lines[3].find("up   vk 0xA4"), std::string::npos);
    EXPECT_TRUE(desk.keys_left_down().empty());
}

}  // namespace
}  // namespace quillon
