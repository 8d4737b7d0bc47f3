// quillon.exe itself, end to end: its language toggled through its control
// channel and shown in the theme the settings page reports, its calls
// answered in order around an import dialog, and its settings window on a
// scaled screen.
#include "support/win32_program.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/osd.h"
#include "settings/settings.h"

namespace quillon {
namespace {

using namespace testing::win32;

bool osd_visible(RunningQuillon& quillon) {
    const auto state = quillon.control("state");
    return state && (*state)["windows"]["osd"].value("visible", false);
}

TEST_F(DesktopOnScreen, ProgramShowsTheToggledLanguageWhereTheSettingsPlaceItInThePagesTheme) {
    RunningQuillon quillon;
    ASSERT_TRUE(quillon.started()) << "cannot start " << QUILLON_PROGRAM << " (error " << GetLastError() << ")";
    ASSERT_TRUE(quillon.await_page_host()) << quillon.output();
    ASSERT_TRUE(quillon.report_theme("light"));

    const auto settings = quillon.control("read-settings");
    ASSERT_TRUE(settings);
    const std::string position = settings->is_object() && (*settings)["osdPosition"].is_string()
                                     ? (*settings)["osdPosition"].get<std::string>()
                                     : default_osd_position();
    const std::optional<Monitor> monitor = desktop->primary_monitor();
    ASSERT_TRUE(monitor);
    const ScreenPoint at = osd_position(*monitor, position);
    const Box window{static_cast<int>(at.x), static_cast<int>(at.y),
                     static_cast<int>(at.x + OSD_WIDTH * monitor->scale),
                     static_cast<int>(at.y + OSD_HEIGHT * monitor->scale)};

    // The program's display lasts about a second, which a screenshot on a busy
    // machine may miss: each try presses the hotkey again and looks, while the
    // display is up, for the language that press gave.
    ::testing::AssertionResult last = ::testing::AssertionFailure() << "no screenshot";
    bool seen = false;
    for (int press = 0; press < 10 && !seen; ++press) {
        const auto toggled = quillon.control("press-hotkey");
        ASSERT_TRUE(toggled && toggled->is_boolean());
        const bool vietnamese = toggled->get<bool>();
        const auto state = quillon.control("state");
        ASSERT_TRUE(state);
        EXPECT_EQ((*state)["vietnamese"], vietnamese);
        const PillCase pill{vietnamese, false, position.c_str(), vietnamese ? 0x3B69E6u : 0x8A909Cu, 0x111827};
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!seen && std::chrono::steady_clock::now() < deadline) {
            const bool up = osd_visible(quillon);
            const std::optional<Screenshot> shot = take_screenshot();
            if (shot) last = shows_pill(*shot, window, pill);
            seen = shot && last;
            if (!up) break;
        }
    }
    EXPECT_TRUE(seen) << position << ": " << last.message();

    // Folded away: no badge of either language left on the screen.
    EXPECT_TRUE(eventually([&] {
        const std::optional<Screenshot> shot = take_screenshot();
        return shot && !osd_visible(quillon) && find_colour(*shot, 0x3B69E6, Box{0, 0, 0, 0}, 4).outside == 0 &&
               find_colour(*shot, 0x8A909C, Box{0, 0, 0, 0}, 4).outside == 0;
    }));
    EXPECT_EQ(quillon.stop(), std::optional<DWORD>(0)) << quillon.output();
}

// The windows of a process, visible or not.
int windows_of(DWORD process_id) {
    struct Search {
        DWORD process_id;
        int count;
    } search{process_id, 0};
    EnumWindows(
        [](HWND window, LPARAM address) -> BOOL {
            auto& search = *reinterpret_cast<Search*>(address);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == search.process_id) ++search.count;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.count;
}

bool osd_window_visible(DWORD process_id) {
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, L"QuillonOsd", nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == process_id && IsWindowVisible(window)) return true;
    }
    return false;
}

void send_keys(std::initializer_list<std::pair<WORD, bool>> keys) {
    std::vector<INPUT> records;
    for (const auto& [vk, up] : keys) {
        INPUT record{};
        record.type = INPUT_KEYBOARD;
        record.ki.wVk = vk;
        record.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        records.push_back(record);
    }
    SendInput(static_cast<UINT>(records.size()), records.data(), sizeof(INPUT));
}

// The import of the settings page, the way a user can reach the freeze: the
// dialog is open, the page calls again and the language hotkey is pressed.
// The display answers the hotkey at once; the second call waits until the
// dialog is cancelled, then both are answered in order, and the program ends
// normally from the tray with nothing of it left.
TEST_F(DesktopOnScreen, ProgramAnswersCallsInOrderAroundAnImportDialogAndQuits) {
    RunningQuillon quillon;
    ASSERT_TRUE(quillon.started());
    ASSERT_TRUE(quillon.await_page_host()) << quillon.output();
    const auto page = quillon.open_page();
    ASSERT_TRUE(page);
    const DWORD program = quillon.process_id();

    std::vector<std::string> answers;
    std::thread import([&] {
        const auto answer = quillon.invoke(*page, "select_open_file_dialog", {{"filterType", "json"}});
        record(answers, answer ? std::to_string(answer->first) + " " + answer->second : "no answer");
    });
    std::optional<HWND> dialog;
    EXPECT_TRUE(eventually([&] { return (dialog = one_dialog_of(program)).has_value(); }));
    std::thread second([&] {
        const auto answer = quillon.invoke(*page, "get_vietnamese_mode");
        record(answers, answer ? std::to_string(answer->first) + " " + answer->second : "no answer");
    });

    // The hotkey, through the program's real hook, until its display shows.
    bool shown = false;
    for (int press = 0; press < 10 && !shown && dialog; ++press) {
        send_keys({{VK_LCONTROL, false}, {VK_LSHIFT, false}, {VK_LSHIFT, true}, {VK_LCONTROL, true}});
        shown = eventually([&] { return osd_window_visible(program); }, 10s);
    }
    EXPECT_TRUE(shown) << "the display did not answer the hotkey while the dialog was open";
    EXPECT_EQ(lines(answers), std::vector<std::string>{});

    if (dialog) PostMessageW(*dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    import.join();
    second.join();
    // Nothing was answered while the dialog was open; once it closed, both
    // calls were. Which client thread records its answer first after that is
    // up to the scheduler, not the program, so the two are compared as a set.
    std::vector<std::string> got = lines(answers);
    ASSERT_EQ(got.size(), 2u);
    // The import's answer (no file chosen) first, then the mode's.
    if (got[0] != "200 null") std::swap(got[0], got[1]);
    EXPECT_EQ(got[0], "200 null");
    EXPECT_TRUE(got[1] == "200 true" || got[1] == "200 false") << got[1];

    EXPECT_EQ(quillon.stop(), std::optional<DWORD>(0)) << quillon.output();
    EXPECT_EQ(windows_of(program), 0);
}

// At 144 dots per inch (Wine's LogPixels, read when a program starts) the
// program gives Edge the page's size in device-independent pixels, not
// multiplied by the scale.
TEST_F(DesktopOnScreen, ProgramOpensTheSettingsWindowInDevicePixelsOnAScaledScreen) {
    HKEY desktop_key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &desktop_key, nullptr),
              ERROR_SUCCESS);
    DWORD earlier = 0, earlier_size = sizeof(earlier);
    const bool had_earlier = RegQueryValueExW(desktop_key, L"LogPixels", nullptr, nullptr,
                                              reinterpret_cast<BYTE*>(&earlier), &earlier_size) == ERROR_SUCCESS;
    const DWORD dpi = 144;
    ASSERT_EQ(RegSetValueExW(desktop_key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof(dpi)),
              ERROR_SUCCESS);
    StandinEdgeRegistered edge;
    ASSERT_TRUE(edge.registered());
    {
        RunningQuillon quillon;
        ASSERT_TRUE(quillon.started());
        ASSERT_TRUE(quillon.await_page_host()) << quillon.output();
        ASSERT_TRUE(quillon.control("show-window", {{"label", "main"}}));
        const std::string command = edge.command_line();
        EXPECT_NE(command.find(" --window-size=780,555 "), std::string::npos) << command;
        // The virtual screen is 1024×768 physical pixels, 682×512 at 150 %:
        // narrower than the window, which then starts at the left edge.
        EXPECT_NE(command.find(" --window-position=0,"), std::string::npos) << command;
        EXPECT_TRUE(eventually([] { return settings_windows() == 1; }));
        EXPECT_EQ(quillon.stop(), std::optional<DWORD>(0)) << quillon.output();
        EXPECT_TRUE(eventually([] { return settings_windows() == 0; }));
    }
    if (had_earlier) {
        RegSetValueExW(desktop_key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&earlier),
                       sizeof(earlier));
    } else {
        RegDeleteValueW(desktop_key, L"LogPixels");
    }
    RegCloseKey(desktop_key);
}

}  // namespace
}  // namespace quillon
