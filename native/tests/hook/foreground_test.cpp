// Classification of the foreground application from its executable's path,
// the user's excluded applications, the system's list of games and the
// full-screen state.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "support/keyboard_fixture.h"
#include "testing/standin/manual_clock.h"
#include "testing/standin/registry_relay.h"
#include "hook/foreground.h"

namespace quillon {
namespace {

// Fixture for calling the classifier and the game-list reads directly. The desk's clock, registry
// and notification state drive the cases.
class ForegroundTest : public KeyboardTest {
protected:
    void SetUp() override {
        now_ms();  // the clock starts here; a refresh at 0 would count as 1
        // From here on, every read is stamped at 10 ms or later.
        desk.advance_ms(10);
    }

    // Every other setting stays at its default, so only the excluded list differs between calls.
    AppClass classify(std::string path, std::vector<std::string> excluded = {}) {
        QuillonSettings settings = default_settings();
        settings.excludedApps = std::move(excluded);
        return classify_process(std::move(path), settings);
    }
};

struct PathCase {
    const char* path;
    AppClass expected;  // pass_through, browser, terminal, in_game
};

class PathClassTest : public ForegroundTest, public ::testing::WithParamInterface<PathCase> {};

// The path is printed on failure because the generated test names are only case indices.
TEST_P(PathClassTest, Classifies) { EXPECT_EQ(classify(GetParam().path), GetParam().expected) << GetParam().path; }

// As the cases show, Excel counts as both a browser and a terminal. A Steam library program is a
// game from its bin folder but not from a launcher folder. A launcher under C:\\Games is ordinary,
// and so is a bare file name with no folder.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathClassTest,
    ::testing::Values(
        PathCase{"C:\\Windows\\System32\\notepad.exe", {}},
        PathCase{"C:\\Program Files\\Google\\Chrome\\Application\\CHROME.EXE", {false, true, false, false}},
        PathCase{"C:\\Program Files\\Microsoft Office\\EXCEL.EXE", {false, true, true, false}},
        PathCase{"C:\\Windows\\System32\\cmd.exe", {false, false, true, false}},
        PathCase{"C:/tools/Code.exe", {false, false, true, false}},
        PathCase{"C:\\VMs\\vmware.exe", {true, false, false, false}},
        PathCase{"C:\\Games\\valorant.exe", {false, false, false, true}},
        PathCase{"C:\\Builds\\MyGame-Win64-Shipping.exe", {false, false, false, true}},
        PathCase{"C:\\Builds\\x-WinGDK-Shipping.exe", {false, false, false, true}},
        PathCase{"D:\\SteamLibrary\\steamapps\\common\\Some Game\\bin\\game.exe", {false, false, false, true}},
        PathCase{"D:\\SteamLibrary\\steamapps\\common\\Some Game\\launcher\\game.exe", {}},
        PathCase{"C:\\Games\\Foo\\launcher.exe", {}},
        PathCase{"D:\\Star Rail Beta\\client.exe", {false, false, false, true}},
        PathCase{"D:\\Genshin Impact Game\\x.exe", {false, false, false, true}},
        PathCase{"D:\\Riot Games\\client.exe", {false, false, false, true}}, PathCase{"notepad.exe", {}}));

TEST_F(ForegroundTest, ExcludedApplicationsMatchTheWholeNameIgnoringCase) {
    EXPECT_TRUE(classify("C:\\x\\notepad.exe", {"Notepad.EXE"}).pass_through);
    EXPECT_FALSE(classify("C:\\x\\notepad.exe", {"notepad"}).pass_through);
    // Spaces in an entry are not trimmed, so this entry never matches.
    EXPECT_FALSE(classify("C:\\x\\notepad.exe", {" notepad.exe"}).pass_through);
    EXPECT_FALSE(classify("C:\\x\\notepad.exe", {}).pass_through);
}

TEST_F(ForegroundTest, UnreadableProcessHasNoFlags) {
    // A path that could not be read yields an AppClass with every flag false.
    EXPECT_EQ(classify_process(std::nullopt, default_settings()), AppClass{});
}

TEST_F(ForegroundTest, FullScreenMakesAnyApplicationAGame) {
    desk.set_notification_state(NOTIFICATION_STATE_D3D_FULL_SCREEN);
    EXPECT_TRUE(classify("C:\\Windows\\System32\\notepad.exe").in_game);
    // Full screen sets in_game even when the path could not be read.
    EXPECT_TRUE(classify_process(std::nullopt, default_settings()).in_game);
    // Clearing the state to nullopt counts as not full screen.
    desk.set_notification_state(std::nullopt);
    EXPECT_FALSE(classify("C:\\Windows\\System32\\notepad.exe").in_game);
}

TEST_F(ForegroundTest, SystemListMakesALauncherAGame) {
    register_game(u"1", u"C:\\Games\\Foo\\Launcher.exe");
    register_game(u"2", u"C:\\Other\\thing.exe");
    // Registered games are seen only after a read of the list.
    refresh_game_list(context());
    // The lookup ignores case across the whole path, so the same file name in another folder does
    // not match.
    EXPECT_TRUE(classify("C:\\GAMES\\Foo\\launcher.exe").in_game);
    EXPECT_FALSE(classify("C:\\Games\\Bar\\launcher.exe").in_game);
    // Every key the read opened is closed again by the time it returns.
    EXPECT_EQ(desk.registry().open_key_count(), 0u);
}

// The hook classifies; the list is read elsewhere, however old it is.
TEST_F(ForegroundTest, ClassificationNeverReadsTheSystemList) {
    register_game(u"1", u"C:\\Tools\\one.exe");
    // Before any read the list is empty, so a registered game is not yet a game.
    EXPECT_FALSE(classify("C:\\Tools\\one.exe").in_game);
    refresh_game_list(context());
    register_game(u"2", u"C:\\Tools\\two.exe");
    desk.advance_ms(GAME_CONFIG_REFRESH_MS + 1);
    EXPECT_TRUE(classify("C:\\Tools\\one.exe").in_game);
    // Even past the due time, classification still uses the old list. So two.exe stays ordinary
    // and the registry is opened only once.
    EXPECT_FALSE(classify("C:\\Tools\\two.exe").in_game);
    EXPECT_EQ(desk.registry().open_calls(), 1u);
}

TEST(GameListDue, AfterMoreThanFiveMinutesFromTheEndOfTheLastRead) {
    struct Case {
        // refreshed_ms is when the last read ended, and until_due is the milliseconds still to
        // wait, where 0 means due.
        std::uint64_t refreshed_ms, now, until_due;
    };
    // The cases show a 300000 ms interval that must be strictly exceeded: from 1000, one
    // millisecond remains at 301000 and a read is due at 301001. A stamp of 0 is due at once. A
    // clock behind the stamp, 500 against 1000, waits the interval plus the gap, 300501.
    for (const Case& c : {Case{0, 0, 0}, Case{0, 5, 0}, Case{1, 1, 300'001}, Case{1000, 301'000, 1},
                          Case{1000, 301'001, 0}, Case{1000, 900'000, 0}, Case{1000, 500, 300'501}}) {
        EXPECT_EQ(ms_until_game_list_due(c.refreshed_ms, c.now), c.until_due) << c.refreshed_ms << " " << c.now;
        EXPECT_EQ(game_list_due(c.refreshed_ms, c.now), c.until_due == 0) << c.refreshed_ms << " " << c.now;
    }
}

TEST_F(ForegroundTest, RefresherReadsTheListAgainOnlyAfterFiveMinutes) {
    register_game(u"1", u"C:\\Tools\\one.exe");
    // A due read runs at once and returns the wait until the next one. That wait is the interval
    // plus 1 ms, since being due needs strictly more than the interval.
    EXPECT_EQ(refresh_game_list_when_due(context()), GAME_CONFIG_REFRESH_MS + 1);
    EXPECT_TRUE(classify("C:\\Tools\\one.exe").in_game);
    register_game(u"2", u"C:\\Tools\\two.exe");
    desk.advance_ms(GAME_CONFIG_REFRESH_MS);
    // Exactly the interval later, no read happens and 1 ms remains.
    EXPECT_EQ(refresh_game_list_when_due(context()), 1u);
    EXPECT_FALSE(classify("C:\\Tools\\two.exe").in_game);
    desk.advance_ms(1);
    refresh_game_list_when_due(context());
    EXPECT_TRUE(classify("C:\\Tools\\two.exe").in_game);
    // Only the first call and the last one read the registry.
    EXPECT_EQ(desk.registry().open_calls(), 2u);
}

// The desktop's registry, taking a millisecond for every subkey it lists, as
// a long list on a busy system does.
class SlowRegistry final : public RegistryRelay {
public:
    // Relays every registry call to the inner port, advancing the shared clock by 1 ms on each
    // subkey listing call.
    SlowRegistry(RegistryPort& inner, ManualClock& clock) : RegistryRelay(inner), clock_(clock) {}
    long enum_subkey(RegistryKey key, std::uint32_t index, std::span<char16_t> name, std::uint32_t& length) override {
        clock_.advance_ms(1);
        return RegistryRelay::enum_subkey(key, index, name, length);
    }

private:
    ManualClock& clock_;
};

// The five minutes run from the end of the read: a slow read does not bring
// the next one forward.
TEST_F(ForegroundTest, FiveMinutesCountFromTheEndOfARead) {
    SlowRegistry slow(desk.registry(), desk.clock());
    // The context holds a raw pointer to the port, so it is restored below before slow goes out of
    // scope.
    context().ports.registry = &slow;
    // Five subkeys, named '0' to '4', all with the same path.
    for (char16_t i = u'0'; i < u'5'; ++i) register_game(std::u16string(1, i), u"C:\\Tools\\one.exe");
    // Five subkeys and the end of the list: 6 ms, after which the five minutes start.
    EXPECT_EQ(refresh_game_list_when_due(context()), GAME_CONFIG_REFRESH_MS + 1);
    context().ports.registry = &desk.registry();
}

TEST_F(ForegroundTest, FailedReadIsRememberedLikeASuccessfulOne) {
    // While the failure is set, the read gets the error rather than the list.
    desk.registry().fail_with(REGISTRY_ACCESS_DENIED);
    register_game(u"1", u"C:\\Tools\\one.exe");
    // A failed read still stamps its end time, so the list stays empty for a full interval.
    refresh_game_list_when_due(context());
    EXPECT_FALSE(classify("C:\\Tools\\one.exe").in_game);
    desk.registry().fail_with(0);
    // The next read is not yet due, so the cleared failure goes unnoticed.
    refresh_game_list_when_due(context());
    EXPECT_FALSE(classify("C:\\Tools\\one.exe").in_game);
    desk.advance_ms(GAME_CONFIG_REFRESH_MS + 1);
    refresh_game_list_when_due(context());
    EXPECT_TRUE(classify("C:\\Tools\\one.exe").in_game);
}

// A registry whose listing throws while `broken` is set, as a failed
// allocation in the middle of a read does.
class BreakingRegistry final : public RegistryRelay {
public:
    using RegistryRelay::RegistryRelay;
    // Set between reads to make the next listing throw.
    bool broken = false;
    long enum_subkey(RegistryKey key, std::uint32_t index, std::span<char16_t> name, std::uint32_t& length) override {
        if (broken) throw std::bad_alloc();
        return RegistryRelay::enum_subkey(key, index, name, length);
    }
};

TEST_F(ForegroundTest, ReadThatFailsKeepsTheLastCompleteList) {
    BreakingRegistry breaking(desk.registry());
    context().ports.registry = &breaking;
    register_game(u"1", u"C:\\Tools\\one.exe");
    // This complete read holds only one.exe.
    refresh_game_list_when_due(context());
    register_game(u"2", u"C:\\Tools\\two.exe");
    breaking.broken = true;
    desk.advance_ms(GAME_CONFIG_REFRESH_MS + 1);
    // The thrown read still counts as a read, so the next one is a full interval away.
    EXPECT_EQ(refresh_game_list_when_due(context()), GAME_CONFIG_REFRESH_MS + 1);
    EXPECT_TRUE(classify("C:\\Tools\\one.exe").in_game);
    // The earlier list is kept rather than emptied, and two.exe is not added.
    EXPECT_FALSE(classify("C:\\Tools\\two.exe").in_game);
    breaking.broken = false;
    desk.advance_ms(GAME_CONFIG_REFRESH_MS + 1);
    refresh_game_list_when_due(context());
    EXPECT_TRUE(classify("C:\\Tools\\two.exe").in_game);
    // Restores the port before breaking goes out of scope.
    context().ports.registry = &desk.registry();
}

TEST_F(ForegroundTest, SkipsValuesThatAreNotTextOrTooLong) {
    // A numeric value where the path should be is skipped.
    desk.registry().put_number(std::u16string(GAME_CONFIG_STORE_KEY) + u"\\1", GAME_CONFIG_PATH_VALUE, 5);
    // A path of 1107 characters is skipped as well.
    register_game(u"2", u"C:\\" + std::u16string(1100, u'x') + u".exe");
    register_game(u"3", u"C:\\Tools\\three.exe");
    // Kept paths come back lower-cased.
    EXPECT_EQ(read_game_list(desk.registry()), std::vector<std::string>{"c:\\tools\\three.exe"});
}

TEST_F(ForegroundTest, ReadsAtMost4096Subkeys) {
    // Of these 4097 subkeys, the path under k4095 is kept and the one under k4096 is left out.
    for (int i = 0; i < 4097; ++i) {
        const std::string number = std::to_string(i);
        const std::u16string digits(number.begin(), number.end());
        register_game(u"k" + digits, u"C:\\G\\" + digits + u".exe");
    }
    refresh_game_list(context());
    EXPECT_TRUE(classify("C:\\G\\4095.exe").in_game);
    EXPECT_FALSE(classify("C:\\G\\4096.exe").in_game);
}

TEST_F(ForegroundTest, ProcessPathOfTheGivenWindow) {
    // The desk's first foreground window yields no path.
    EXPECT_FALSE(foreground_process_path(desk.foreground()).has_value());
    const WindowHandle chrome = desk.open_app("chrome.exe");
    // The bare name given to open_app comes back as the full path of its process.
    EXPECT_EQ(foreground_process_path(chrome), "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe");
    const WindowHandle task_manager = desk.open_app("taskmgr.exe");
    // Task manager's window yields no path here.
    EXPECT_FALSE(foreground_process_path(task_manager).has_value());
    // Another window in front by now: the path is still the given window's.
    EXPECT_EQ(foreground_process_path(chrome), "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe");
}

}  // namespace
}  // namespace quillon
