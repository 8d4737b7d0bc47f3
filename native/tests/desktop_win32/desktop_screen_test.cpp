// The Windows desktop on a screen (Wine on a virtual X display): the
// on-screen display as the keyboard side shows it, checked in screenshots of
// the X display; the tray icon and its menu; the settings window through a
// stand-in Edge; quillon.exe itself, its language toggled through its control
// channel and its theme reported as the settings page reports it. Skipped
// without a display.
//
// What Wine cannot show here: a notification area to look at (the icon is
// added, but nothing draws it on a bare X display), Explorer restarting, a
// real Edge, and per-pixel blending with what lies below the display (without
// a compositing manager X shows the display's premultiplied colours over
// black); so the pixels checked are the opaque ones.
// The HTTP client brings in winsock2.h, which must come before windows.h.
#include <httplib.h>
#include <windows.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/desktop.h"
#include "platform/win32/edge_window.h"
#include "platform/win32/ports.h"
#include "platform/win32/text.h"
#include "platform/win32/tray.h"
#include "app/osd.h"
#include "app_config/app_config.h"
#include "app_config/win32_window_spec.h"
#include "settings/settings.h"
#include "shell/app_setup.h"

namespace quillon {
namespace {

using namespace std::chrono_literals;

constexpr auto GENEROUS = 60s;

// The settings page's size as the desktop is handed it.
constexpr Win32WindowSpec SETTINGS_WINDOW = window_spec_of(MAIN_WINDOW_CONFIG);
constexpr SIZE SETTINGS_PAGE{static_cast<LONG>(SETTINGS_WINDOW.width), static_cast<LONG>(SETTINGS_WINDOW.height)};

bool has_display() {
    wchar_t value[256];
    return GetEnvironmentVariableW(L"DISPLAY", value, 256) > 0;
}

// Polls the condition, pumping this thread's messages, until it holds or the
// bound passes.
bool eventually(const std::function<bool()>& condition, std::chrono::seconds bound = GENEROUS) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(30);
    }
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

bool close_to(Rgb pixel, std::uint32_t rgb, int tolerance) {
    return std::abs(pixel.r - static_cast<int>((rgb >> 16) & 0xFF)) <= tolerance &&
           std::abs(pixel.g - static_cast<int>((rgb >> 8) & 0xFF)) <= tolerance &&
           std::abs(pixel.b - static_cast<int>(rgb & 0xFF)) <= tolerance;
}

struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    Rgb at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

struct Box {
    int left, top, right, bottom;  // right and bottom excluded
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The whole X display, taken by xwd and converted by ImageMagick; Wine runs
// the Unix shell itself, without a handle to wait on, so the picture is
// awaited as a file.
std::optional<Screenshot> take_screenshot() {
    static int taken = 0;
    const std::string stem = "/tmp/quillon-screen-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(++taken);
    const std::string command = "/bin/sh -c \"(xwd -root -silent | convert xwd:- ppm:" + stem + ".part && mv " +
                                stem + ".part " + stem + ".ppm) || touch " + stem + ".failed\"";
    std::wstring line = to_wide(command);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return std::nullopt;
    }
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
    const std::wstring picture = to_wide("Z:" + stem + ".ppm");
    const std::wstring failed = to_wide("Z:" + stem + ".failed");
    const bool done = eventually([&] {
        return GetFileAttributesW(picture.c_str()) != INVALID_FILE_ATTRIBUTES ||
               GetFileAttributesW(failed.c_str()) != INVALID_FILE_ATTRIBUTES;
    });
    DeleteFileW(failed.c_str());
    if (!done) return std::nullopt;
    std::ifstream file(picture.c_str(), std::ios::binary);
    // The header's numbers may have comment lines between them.
    auto next_word = [&file] {
        std::string word;
        while (file >> word && word.front() == '#') std::getline(file, word);
        return word;
    };
    const std::string magic = next_word();
    Screenshot shot;
    shot.width = std::atoi(next_word().c_str());
    shot.height = std::atoi(next_word().c_str());
    const int maximum = std::atoi(next_word().c_str());
    file.get();
    if (magic != "P6" || maximum != 255 || shot.width <= 0 || shot.height <= 0) return std::nullopt;
    shot.rgb.resize(static_cast<std::size_t>(shot.width) * shot.height * 3);
    file.read(reinterpret_cast<char*>(shot.rgb.data()), static_cast<std::streamsize>(shot.rgb.size()));
    const bool complete = static_cast<bool>(file);
    file.close();
    DeleteFileW(picture.c_str());
    if (!complete) return std::nullopt;
    return shot;
}

// Where pixels of a colour lie on the screen.
struct Found {
    int inside = 0;
    int outside = 0;
};

Found find_colour(const Screenshot& shot, std::uint32_t rgb, const Box& box, int tolerance) {
    Found found;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (!close_to(shot.at(x, y), rgb, tolerance)) continue;
            (box.contains(x, y) ? found.inside : found.outside) += 1;
        }
    }
    return found;
}

// A stand-in for Microsoft Edge: the test program started with "--app=" notes
// its command line in the file that QUILLON_FAKE_EDGE_LOG names and opens a
// window as Edge's application window would be, until it is closed.
struct FakeEdge {
    FakeEdge() {
        const std::wstring line = GetCommandLineW();
        if (line.find(L" --app=") == std::wstring::npos) return;
        wchar_t log[MAX_PATH] = {};
        if (GetEnvironmentVariableW(L"QUILLON_FAKE_EDGE_LOG", log, MAX_PATH) > 0) {
            std::ofstream(log, std::ios::binary) << utf8_from_wide(line);
        }
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = [](HWND window, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
            if (message == WM_DESTROY) PostQuitMessage(0);
            return DefWindowProcW(window, message, wparam, lparam);
        };
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"Chrome_WidgetWin_1";
        RegisterClassW(&window_class);
        CreateWindowExW(0, L"Chrome_WidgetWin_1", L"Quillon", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                        nullptr, nullptr, window_class.hInstance, nullptr);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
        ExitProcess(0);
    }
};
const FakeEdge fake_edge;

// The desktop with its loop on a thread of its own, as the shell runs it on
// the main thread; the test thread plays the hook thread and the user.
class DesktopOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (!has_display()) GTEST_SKIP() << "no X display: scripts/test.sh runs this under xvfb-run";
        make_process_dpi_aware();
        Win32DesktopNeeds needs;
        needs.launch_url = [this](std::string_view label) {
            if (label != "main") return std::string();
            ++addresses_given;
            return launch_url;
        };
        needs.page_connected = [this] { return page_connected.load(); };
        // No test starts the user's browser.
        needs.open_in_browser = [this](const std::string& url) {
            record(browser_opened, url);
            return true;
        };
        needs.forward_event = [this](std::string_view event, std::string_view payload) {
            record(forwarded, std::string(event) + " " + std::string(payload));
        };
        needs.log = [this](std::string_view line) { record(logged, std::string(line)); };
        needs.settings_window = window_spec_of(MAIN_WINDOW_CONFIG);
        needs.osd_window = window_spec_of(OSD_WINDOW_CONFIG);
        desktop = std::make_unique<Win32Desktop>(std::move(needs));
        desktop->set_window_event_handler([this](const WindowEvent& event) {
            record(window_events, event.label + " " + std::to_string(static_cast<int>(event.kind)));
            return CloseAnswer::allow;
        });
        ui = std::thread([this] { exit_code = desktop->run_event_loop(); });
    }

    void TearDown() override {
        if (!desktop || !ui.joinable()) return;
        desktop->exit(7);
        ui.join();
        EXPECT_EQ(exit_code, 7);
    }

    void record(std::vector<std::string>& lines, std::string line) {
        std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
    }
    std::vector<std::string> lines(const std::vector<std::string>& of) {
        std::lock_guard lock(mutex);
        return of;
    }
    bool saw(const std::vector<std::string>& of, const std::string& line) {
        const auto all = lines(of);
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    // Waits until every task posted before now has run on the UI thread.
    void settle() {
        std::mutex done_mutex;
        std::condition_variable done_changed;
        bool done = false;
        desktop->post_to_ui([&] {
            std::lock_guard lock(done_mutex);
            done = true;
            done_changed.notify_one();
        });
        std::unique_lock lock(done_mutex);
        ASSERT_TRUE(done_changed.wait_for(lock, GENEROUS, [&] { return done; }));
    }

    std::unique_ptr<Win32Desktop> desktop;
    std::thread ui;
    int exit_code = -1;
    std::string launch_url = "http://127.0.0.1:9/index.html?secret=1";
    std::atomic<int> addresses_given{0};
    std::atomic<bool> page_connected{false};
    std::mutex mutex;
    std::vector<std::string> forwarded, logged, window_events, browser_opened;
};

struct PillCase {
    bool vietnamese;
    bool dark;
    const char* position;
    std::uint32_t badge;
    std::uint32_t name;
};

// The pill in the window that the keyboard side placed: the badge and the
// name in the theme's colours, nothing of the badge's colour elsewhere, and
// the white letter on the badge.
::testing::AssertionResult shows_pill(const Screenshot& shot, const Box& window, const PillCase& pill) {
    const Found badge = find_colour(shot, pill.badge, window, 4);
    const Found name = find_colour(shot, pill.name, window, 12);
    const Found letter = find_colour(shot, 0xFFFFFF, window, 10);
    if (badge.inside >= 150 && badge.outside == 0 && name.inside >= 5 && letter.inside >= 5) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "badge " << badge.inside << " in, " << badge.outside << " out; name "
                                         << name.inside << "; letter " << letter.inside;
}

TEST_F(DesktopOnScreen, DisplayShowsThePillWhereTheKeyboardSidePlacesItAndFoldsAway) {
    const std::optional<Monitor> monitor = desktop->primary_monitor();
    ASSERT_TRUE(monitor);
    ASSERT_GT(monitor->width, 300u);

    // A window the user types in keeps the focus throughout.
    HWND typing = CreateWindowExW(0, L"STATIC", L"typing", WS_POPUP | WS_VISIBLE, 0, 0, 160, 80, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(typing, nullptr);
    SetForegroundWindow(typing);
    ASSERT_TRUE(eventually([&] { return GetForegroundWindow() == typing; }));

    // Long enough to look at on a busy machine.
    desktop->set_osd_timings({600000, 380});
    const AppHandle app{desktop.get()};
    // Each language in each theme; dark is the theme until one is set.
    constexpr PillCase CASES[] = {
        {false, true, "bottom-right", 0x5B6270, 0xF0F0F5},
        {true, false, "center", 0x3B69E6, 0x111827},
        {false, false, "top-right", 0x8A909C, 0x111827},
        {true, true, "top-center", 0x638CFF, 0xF0F0F5},
    };
    for (const PillCase& pill : CASES) {
        SCOPED_TRACE(std::string(pill.position) + (pill.dark ? " dark" : " light"));
        desktop->set_osd_theme(pill.dark);
        show_osd(app, pill.vietnamese, pill.position);
        const ScreenPoint at = osd_position(*monitor, pill.position);
        const Box window{static_cast<int>(at.x), static_cast<int>(at.y),
                         static_cast<int>(at.x + OSD_WIDTH * monitor->scale),
                         static_cast<int>(at.y + OSD_HEIGHT * monitor->scale)};
        ::testing::AssertionResult last = ::testing::AssertionFailure() << "no screenshot";
        EXPECT_TRUE(eventually([&] {
            const std::optional<Screenshot> shot = take_screenshot();
            if (shot) last = shows_pill(*shot, window, pill);
            return shot && last;
        })) << last.message();
        EXPECT_EQ(GetForegroundWindow(), typing);
        EXPECT_TRUE(saw(forwarded, std::string("show-osd ") + (pill.vietnamese ? "true" : "false")));
    }

    // The ordinary timing: shown, folded and hidden again.
    desktop->set_osd_timings({});
    show_osd(app, true, "center");
    EXPECT_TRUE(eventually([&] {
        const std::optional<Screenshot> shot = take_screenshot();
        return shot && find_colour(*shot, 0x638CFF, Box{0, 0, 0, 0}, 4).outside == 0 &&
               !desktop->window_visible("osd");
    }));
    EXPECT_EQ(GetForegroundWindow(), typing);
    EXPECT_TRUE(saw(window_events, "osd 2"));  // hidden
    EXPECT_EQ(lines(logged), std::vector<std::string>{});
    DestroyWindow(typing);
}

TEST_F(DesktopOnScreen, CallsFromOtherThreadsOnlyQueueWork) {
    EXPECT_TRUE(desktop->has_window("osd"));
    EXPECT_FALSE(desktop->has_window("settings"));
    EXPECT_FALSE(desktop->show_window("settings").ok());
    EXPECT_FALSE(desktop->focus_window("osd").ok());
    EXPECT_TRUE(desktop->emit_to_all("language-toggled", "true").ok());
    std::atomic<bool> ran{false};
    EXPECT_TRUE(desktop->start_task([&] { ran = true; }).ok());
    EXPECT_TRUE(eventually([&] { return ran.load(); }));
    settle();
    EXPECT_TRUE(saw(forwarded, "language-toggled true"));
    EXPECT_FALSE(desktop->arguments().empty());
}

Picture square(std::uint32_t side, std::uint8_t red) {
    Picture picture;
    picture.width = picture.height = side;
    for (std::uint32_t i = 0; i < side * side; ++i) picture.pixels.insert(picture.pixels.end(), {red, 40, 200, 255});
    return picture;
}

TEST_F(DesktopOnScreen, TrayIconOpensItsMenuWhenTheButtonIsReleased) {
    std::vector<std::string> heard;
    TrayIconSpec spec;
    spec.id = "main";
    spec.picture = square(16, 10);
    spec.menu = {{"show", "Cấu hình", true}, {"quit", "Thoát", true}};
    spec.on_menu_item = [&](std::string_view id) { record(heard, "item " + std::string(id)); };
    spec.on_icon_event = [&](const TrayIconEvent& event) {
        record(heard, "icon " + std::to_string(static_cast<int>(event.kind)) + " " +
                          std::to_string(static_cast<int>(event.button)) + (event.released ? " up" : " down"));
    };
    ASSERT_TRUE(desktop->add_tray_icon(std::move(spec)).ok());
    EXPECT_TRUE(desktop->has_tray_icon("main"));
    EXPECT_FALSE(desktop->add_tray_icon(TrayIconSpec{"main", square(16, 1), {}, {}, {}}).ok());
    EXPECT_TRUE(desktop->set_tray_icon_picture("main", square(64, 200)).ok());
    EXPECT_FALSE(desktop->set_tray_icon_picture("other", square(64, 200)).ok());
    Picture short_picture = square(64, 200);
    short_picture.pixels.pop_back();
    EXPECT_FALSE(desktop->set_tray_icon_picture("main", short_picture).ok());
    settle();
    EXPECT_EQ(lines(logged), std::vector<std::string>{});

    HWND owner = FindWindowW(L"QuillonDesktop", nullptr);
    ASSERT_NE(owner, nullptr);
    // Explorer restarted: the icon goes back on the new taskbar.
    PostMessageW(owner, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    settle();
    EXPECT_EQ(lines(logged), std::vector<std::string>{});

    // Wine draws no notification area here: the icon's mouse messages are
    // sent as Windows would send them.
    constexpr UINT TRAY_MESSAGE = WM_APP + 1;
    PostMessageW(owner, TRAY_MESSAGE, 1, WM_RBUTTONDOWN);
    PostMessageW(owner, TRAY_MESSAGE, 1, WM_LBUTTONUP);
    HWND menu = nullptr;
    ASSERT_TRUE(eventually([&] {
        menu = FindWindowW(L"#32768", nullptr);
        return menu && IsWindowVisible(menu);
    }));
    // The second item, chosen with the keyboard.
    for (WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN}) PostMessageW(menu, WM_KEYDOWN, key, 0);
    EXPECT_TRUE(eventually([&] { return saw(heard, "item quit"); }));
    EXPECT_EQ(lines(heard), (std::vector<std::string>{"icon 0 1 down", "icon 0 0 up", "item quit"}));
}

// Without Edge the page opens in the default browser, whose tabs cannot be
// told apart by their process (and under Wine cannot be seen at all). A click
// on the icon or on "Cấu hình" shows the settings window, then focuses it; a
// page of this run is connected but not in front, so the show opens a tab,
// and the focus must not open a second one with a second address.
TEST_F(DesktopOnScreen, EachClickOpensOneTabInTheDefaultBrowser) {
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe");
    ASSERT_FALSE(edge_path().has_value());
    page_connected = true;
    const DesktopPorts ports{*desktop, *desktop};
    TrayIconSpec spec;
    spec.id = "main";
    spec.picture = square(16, 10);
    spec.menu = {{"show", "Cấu hình", true}, {"quit", "Thoát", true}};
    spec.on_menu_item = [ports](std::string_view id) { on_tray_menu_event(ports, id); };
    spec.on_icon_event = [ports](const TrayIconEvent& event) { on_tray_icon_event(ports, event); };
    ASSERT_TRUE(desktop->add_tray_icon(std::move(spec)).ok());
    settle();
    HWND owner = FindWindowW(L"QuillonDesktop", nullptr);
    ASSERT_NE(owner, nullptr);
    // Both the show and the focus of a click end with the window focused.
    const auto focused_after_acts = [&](std::ptrdiff_t acts) {
        return eventually([&] { return std::ranges::count(lines(window_events), "main 3") >= 2 * acts; });
    };

    // A left click on the icon: the settings window, and the menu.
    PostMessageW(owner, TRAY_CALLBACK_MESSAGE, 1, WM_LBUTTONDOWN);
    PostMessageW(owner, TRAY_CALLBACK_MESSAGE, 1, WM_LBUTTONUP);
    ASSERT_TRUE(focused_after_acts(1));
    EXPECT_EQ(lines(browser_opened), std::vector<std::string>{launch_url});
    EXPECT_EQ(addresses_given.load(), 1);

    // "Cấu hình", chosen in that menu with the keyboard.
    HWND menu = nullptr;
    ASSERT_TRUE(eventually([&] {
        menu = FindWindowW(L"#32768", nullptr);
        return menu && IsWindowVisible(menu);
    }));
    for (WPARAM key : {VK_DOWN, VK_RETURN}) PostMessageW(menu, WM_KEYDOWN, key, 0);
    ASSERT_TRUE(focused_after_acts(2));
    EXPECT_EQ(lines(browser_opened), (std::vector<std::string>{launch_url, launch_url}));
    EXPECT_EQ(addresses_given.load(), 2);
}

// The taskbar may refuse the icon (at log-on the program can come before
// Explorer): the program runs on, says so in its log, and adds the icon when
// the taskbar announces itself, which the desktop hands to add_to_taskbar.
TEST(TrayOnTheTaskbar, ARefusedIconIsLoggedAndAddedWhenTheTaskbarAnnouncesItself) {
    std::vector<std::string> logged;
    std::vector<DWORD> asked;
    bool taskbar_ready = false;
    Win32Tray tray([&](std::string_view line) { logged.emplace_back(line); },
                   [&](DWORD message, NOTIFYICONDATAW*) -> BOOL {
                       asked.push_back(message);
                       return message != NIM_ADD || taskbar_ready;
                   });
    TrayIconSpec spec;
    spec.id = "main";
    spec.picture = square(16, 10);
    ASSERT_TRUE(tray.set_spec(std::move(spec)));
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);

    tray.add_to_taskbar(owner);
    EXPECT_FALSE(tray.on_taskbar());
    EXPECT_EQ(logged, std::vector<std::string>{"Adding the tray icon failed; it comes back when the taskbar restarts"});
    taskbar_ready = true;
    tray.add_to_taskbar(owner);
    EXPECT_TRUE(tray.on_taskbar());
    tray.remove_from_taskbar();
    EXPECT_EQ(asked, (std::vector<DWORD>{NIM_ADD, NIM_ADD, NIM_DELETE}));
    EXPECT_EQ(logged.size(), 1u);
    DestroyWindow(owner);
}

// Edge's application windows showing the settings page.
int settings_windows() {
    int windows = 0;
    EnumWindows([](HWND window, LPARAM count) -> BOOL {
        wchar_t title[32] = {}, window_class[32] = {};
        GetWindowTextW(window, title, 32);
        GetClassNameW(window, window_class, 32);
        if (std::wstring_view(title) == L"Quillon" && std::wstring_view(window_class) == L"Chrome_WidgetWin_1") {
            ++*reinterpret_cast<int*>(count);
        }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

TEST_F(DesktopOnScreen, SettingsWindowOpensInEdgeOnceAndCloses) {
    wchar_t self[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    const wchar_t* app_path = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, app_path, nullptr, REG_SZ, self,
                              static_cast<DWORD>((wcslen(self) + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    const std::wstring edge_log = L"Z:\\tmp\\quillon-edge-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    SetEnvironmentVariableW(L"QUILLON_FAKE_EDGE_LOG", edge_log.c_str());

    ASSERT_TRUE(desktop->show_window("main").ok());
    ASSERT_TRUE(desktop->focus_window("main").ok());
    EXPECT_TRUE(eventually([&] { return desktop->window_visible("main"); }));
    std::stringstream command;
    command << std::ifstream(edge_log.c_str()).rdbuf();
    EXPECT_NE(command.str().find(" --app=\"" + launch_url + "\""), std::string::npos) << command.str();
    EXPECT_NE(command.str().find("\\Quillon\\EdgeProfile\""), std::string::npos) << command.str();
    EXPECT_NE(command.str().find(" --window-size=780,555"), std::string::npos) << command.str();

    // Shown again: brought forward, not opened a second time.
    ASSERT_TRUE(desktop->show_window("main").ok());
    settle();
    EXPECT_EQ(settings_windows(), 1);

    ASSERT_TRUE(desktop->close_window("main").ok());
    EXPECT_TRUE(eventually([&] { return settings_windows() == 0; }));
    EXPECT_FALSE(desktop->window_visible("main"));
    EXPECT_TRUE(saw(window_events, "main 1"));  // shown
    EXPECT_TRUE(saw(window_events, "main 2"));  // hidden
    EXPECT_EQ(lines(logged), std::vector<std::string>{});

    RegDeleteKeyW(HKEY_CURRENT_USER, app_path);
    DeleteFileW(edge_log.c_str());
}

// A stand-in Edge (this program) under App Paths, its command line noted in
// a file; undone however the test ends.
class StandinEdgeRegistered {
public:
    StandinEdgeRegistered() {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        registered_ = RegSetKeyValueW(HKEY_CURRENT_USER, APP_PATH, nullptr, REG_SZ, self,
                                      static_cast<DWORD>((wcslen(self) + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
        log_ = L"Z:\\tmp\\quillon-edge-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(GetTickCount64()) + L".txt";
        SetEnvironmentVariableW(L"QUILLON_FAKE_EDGE_LOG", log_.c_str());
    }
    ~StandinEdgeRegistered() {
        RegDeleteKeyW(HKEY_CURRENT_USER, APP_PATH);
        SetEnvironmentVariableW(L"QUILLON_FAKE_EDGE_LOG", nullptr);
        DeleteFileW(log_.c_str());
    }
    bool registered() const { return registered_; }
    // The command line the stand-in was started with, once it has noted it.
    std::string command_line() const {
        std::string line;
        eventually([&] {
            std::stringstream text;
            text << std::ifstream(log_.c_str(), std::ios::binary).rdbuf();
            line = text.str();
            return !line.empty();
        });
        return line;
    }

private:
    static constexpr const wchar_t* APP_PATH = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";
    bool registered_ = false;
    std::wstring log_;
};

// The visible dialogs (the file dialogs' class) of a process.
std::vector<HWND> dialogs_of(DWORD process_id) {
    struct Search {
        DWORD process_id;
        std::vector<HWND> found;
    } search{process_id, {}};
    EnumWindows([](HWND window, LPARAM address) -> BOOL {
        auto& search = *reinterpret_cast<Search*>(address);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t window_class[16] = {};
        GetClassNameW(window, window_class, 16);
        if (owner == search.process_id && IsWindowVisible(window) && std::wstring_view(window_class) == L"#32770") {
            search.found.push_back(window);
        }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::optional<HWND> one_dialog_of(DWORD process_id) {
    const std::vector<HWND> dialogs = dialogs_of(process_id);
    if (dialogs.size() != 1) return std::nullopt;
    return dialogs.front();
}

// A file dialog runs its own message loop on the UI thread, which pumps the
// hidden window's messages: the desktop's own work goes on inside it, but a
// task posted meanwhile waits until the one in the dialog has returned.
TEST_F(DesktopOnScreen, TasksPostedWhileATaskIsInAFileDialogWaitForItToReturn) {
    std::vector<std::string> order;
    desktop->post_to_ui([&] {
        record(order, "first starts");
        const FileDialogAnswer answer = system_file_dialogs().choose_file(FileDialogKind::open, FileDialogFilter::json);
        record(order, answer.kind == FileDialogAnswer::Kind::cancelled ? "first cancelled" : "first chose");
    });
    std::optional<HWND> dialog;
    ASSERT_TRUE(eventually([&] { return (dialog = one_dialog_of(GetCurrentProcessId())).has_value(); }));
    // Owned by the hidden window while there is no settings window.
    EXPECT_EQ(GetWindow(*dialog, GW_OWNER), FindWindowW(L"QuillonDesktop", nullptr));

    desktop->post_to_ui([&] { record(order, "second"); });
    ASSERT_TRUE(desktop->emit_to_all("language-toggled", "false").ok());
    ASSERT_TRUE(desktop->show_without_activating("osd").ok());
    EXPECT_TRUE(eventually([&] { return saw(forwarded, "language-toggled false") && desktop->window_visible("osd"); }));
    EXPECT_EQ(lines(order), std::vector<std::string>{"first starts"});

    PostMessageW(*dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(eventually([&] { return lines(order).size() == 3; }));
    EXPECT_EQ(lines(order), (std::vector<std::string>{"first starts", "first cancelled", "second"}));
}

TEST_F(DesktopOnScreen, ExitCancelsTheFileDialogATaskWaitsOn) {
    std::atomic<bool> returned{false};
    desktop->post_to_ui([&] {
        (void)system_file_dialogs().choose_file(FileDialogKind::save, FileDialogFilter::text);
        returned = true;
    });
    ASSERT_TRUE(eventually([&] { return one_dialog_of(GetCurrentProcessId()).has_value(); }));
    desktop->exit(3);
    ui.join();
    EXPECT_EQ(exit_code, 3);
    EXPECT_TRUE(returned.load());
    EXPECT_TRUE(dialogs_of(GetCurrentProcessId()).empty());
}

// A window titled like the settings page that this run did not open (one
// left by an earlier run, another copy's) is not taken for it; the window
// this run opened closes when the loop ends, and its Edge with it.
TEST_F(DesktopOnScreen, SettingsWindowIsThisRunsOwnAndClosesWithTheProgram) {
    StandinEdgeRegistered edge;
    ASSERT_TRUE(edge.registered());
    WNDCLASSW browser_class{};
    browser_class.lpfnWndProc = DefWindowProcW;
    browser_class.hInstance = GetModuleHandleW(nullptr);
    browser_class.lpszClassName = L"Chrome_WidgetWin_1";
    RegisterClassW(&browser_class);
    HWND decoy = CreateWindowExW(0, L"Chrome_WidgetWin_1", L"Quillon", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(decoy, nullptr);
    EXPECT_FALSE(desktop->window_visible("main"));

    ASSERT_TRUE(desktop->show_window("main").ok());
    EXPECT_TRUE(eventually([&] { return desktop->window_visible("main") && settings_windows() == 2; }));
    const std::string command = edge.command_line();
    EXPECT_NE(command.find(" --app=\"" + launch_url + "\""), std::string::npos) << command;
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    const EdgeGeometry expected = edge_geometry(work, win32_primary_scale(), SETTINGS_PAGE);
    EXPECT_NE(command.find(" --window-position=" + std::to_string(expected.position.x) + "," +
                           std::to_string(expected.position.y)),
              std::string::npos)
        << command;

    desktop->exit(7);
    ui.join();
    EXPECT_EQ(exit_code, 7);
    EXPECT_TRUE(eventually([] { return settings_windows() == 1; }));
    EXPECT_TRUE(IsWindow(decoy));
    DestroyWindow(decoy);
}

TEST(EdgeGeometry, ThePageIs780By520DevicePixelsCentredInTheWorkArea) {
    struct Case {
        RECT work;
        double scale;
        LONG x, y;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1040}, 1.0, 570, 242},
        {{0, 0, 1920, 1040}, 1.5, 250, 69},   // 1280×693 device-independent pixels
        {{0, 0, 1920, 1032}, 1.25, 378, 135},  // 1536×825
        {{0, 0, 1024, 728}, 1.5, 0, 0},        // smaller than the window: from the corner
        {{0, 40, 2560, 1440}, 2.0, 250, 92},   // a taskbar at the top
    };
    for (const Case& c : cases) {
        const EdgeGeometry geometry = edge_geometry(c.work, c.scale, SETTINGS_PAGE);
        EXPECT_EQ(geometry.size.cx, 780);
        EXPECT_EQ(geometry.size.cy, 520 + EDGE_APP_TITLE_BAR);
        EXPECT_EQ(geometry.position.x, c.x) << c.scale;
        EXPECT_EQ(geometry.position.y, c.y) << c.scale;
    }
}

TEST_F(DesktopOnScreen, SettingsWindowWithoutPageHostStaysClosedAndSaysWhy) {
    launch_url.clear();
    ASSERT_TRUE(desktop->show_window("main").ok());
    settle();
    EXPECT_FALSE(desktop->window_visible("main"));
    const auto logs = lines(logged);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("page host"), std::string::npos) << logs[0];
}

// quillon.exe as the autostart entry starts it, with a control secret of its
// own; its output goes to a file, where it says its page address. Ended from
// the tray, or killed when that fails, however the test ends.
class RunningQuillon {
public:
    RunningQuillon() {
        output_path_ = L"Z:\\tmp\\quillon-program-" + std::to_wstring(GetCurrentProcessId()) + L".out";
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE output = CreateFileW(output_path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (output == INVALID_HANDLE_VALUE) return;
        secret_ = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64()) + "-" +
                  std::to_string(reinterpret_cast<std::uintptr_t>(&secret_));
        std::string program = QUILLON_PROGRAM;
        if (!program.empty() && program.front() == '/') program = "Z:" + program;
        std::wstring line = L"\"" + to_wide(program) + L"\" --background --page-port 0 --no-browser --control-secret " +
                            to_wide(secret_);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = output;
        startup.hStdError = output;
        PROCESS_INFORMATION started{};
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) {
            CloseHandle(started.hThread);
            process_ = started.hProcess;
        }
        CloseHandle(output);
    }
    ~RunningQuillon() {
        (void)stop();
        DeleteFileW(output_path_.c_str());
    }

    bool started() const { return process_ != nullptr; }
    std::string output() const {
        std::stringstream text;
        text << std::ifstream(output_path_.c_str(), std::ios::binary).rdbuf();
        return text.str();
    }

    // The page host's port, once the program has said its address.
    bool await_page_host() {
        constexpr std::string_view SAID = "Quillon settings page: http://127.0.0.1:";
        return eventually([&] {
            const std::string text = output();
            const std::size_t at = text.find(SAID);
            if (at == std::string::npos) return false;
            port_ = std::atoi(text.c_str() + at + SAID.size());
            return port_ > 0;
        });
    }

    // A control request's answer, or nothing when it was refused.
    std::optional<nlohmann::json> control(const std::string& request, const nlohmann::json& args = {}) {
        httplib::Client client("127.0.0.1", port_);
        client.set_connection_timeout(GENEROUS);
        client.set_read_timeout(GENEROUS);
        const auto answer = client.Post("/__control/" + request, {{"X-Quillon-Control", secret_}},
                                        args.is_null() ? "{}" : args.dump(), "application/json");
        if (!answer || answer->status != 200) return std::nullopt;
        nlohmann::json value = nlohmann::json::parse(answer->body, nullptr, false);
        if (value.is_discarded()) return std::nullopt;
        return value;
    }

    // The settings page's session as its bridge holds it: the cookie that
    // the page's launch address gives and the window token in the page.
    struct PageSession {
        std::string cookie, token;
    };
    std::optional<PageSession> open_page() {
        const auto address = control("launch-url", {{"label", "main"}});
        if (!address || !address->is_string()) return std::nullopt;
        const std::string url = address->get<std::string>();
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(GENEROUS);
        const auto launched = client.Get(url.substr(url.find("/__launch")));
        if (!launched || launched->status != 303) return std::nullopt;
        const std::string set_cookie = launched->get_header_value("Set-Cookie");
        const std::string cookie = set_cookie.substr(0, set_cookie.find(';'));
        const auto page = client.Get("/index.html", {{"Cookie", cookie}});
        static const std::regex TOKEN(R"re(const windowToken = "([0-9a-f]+)")re");
        std::smatch token;
        if (!page || !std::regex_search(page->body, token, TOKEN)) return std::nullopt;
        return PageSession{cookie, token[1]};
    }

    // A bridge call of the page: its status and body, or none without an answer.
    std::optional<std::pair<int, std::string>> bridge(const PageSession& page, const std::string& path,
                                                      const nlohmann::json& body,
                                                      std::chrono::seconds bound = GENEROUS) {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(bound);
        const auto answer = client.Post(path,
                                        {{"Cookie", page.cookie},
                                         {"Origin", "http://127.0.0.1:" + std::to_string(port_)},
                                         {"X-Quillon-Window", page.token}},
                                        body.dump(), "application/json");
        if (!answer) return std::nullopt;
        return std::make_pair(answer->status, answer->body);
    }

    std::optional<std::pair<int, std::string>> invoke(const PageSession& page, const std::string& command,
                                                      const nlohmann::json& args = nlohmann::json::object(),
                                                      std::chrono::seconds bound = GENEROUS) {
        return bridge(page, "/__bridge/invoke", {{"command", command}, {"args", args}}, bound);
    }

    // Reports the theme as the settings page's bridge does.
    bool report_theme(const std::string& theme) {
        const std::optional<PageSession> page = open_page();
        if (!page) return false;
        const auto reported = bridge(*page, "/__bridge/theme", {{"theme", theme}});
        return reported && reported->first == 200;
    }

    DWORD process_id() const { return process_ ? GetProcessId(process_) : 0; }
    // Whether the process has ended, waiting at most the bound.
    bool ended_within(DWORD milliseconds) const {
        return process_ && WaitForSingleObject(process_, milliseconds) == WAIT_OBJECT_0;
    }

    // Quits from the tray and returns the exit code; kills a program that does not end.
    std::optional<DWORD> stop() {
        if (!process_) return std::nullopt;
        if (port_ > 0) (void)control("tray-menu", {{"id", "quit"}});
        if (WaitForSingleObject(process_, port_ > 0 ? 60000 : 0) != WAIT_OBJECT_0) {
            TerminateProcess(process_, 99);
            WaitForSingleObject(process_, 60000);
        }
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        CloseHandle(process_);
        process_ = nullptr;
        return code;
    }

private:
    std::wstring output_path_;
    std::string secret_;
    HANDLE process_ = nullptr;
    int port_ = 0;
};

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
    EnumWindows([](HWND window, LPARAM address) -> BOOL {
        auto& search = *reinterpret_cast<Search*>(address);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == search.process_id) ++search.count;
        return TRUE;
    }, reinterpret_cast<LPARAM>(&search));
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
        RegSetValueExW(desktop_key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&earlier), sizeof(earlier));
    } else {
        RegDeleteValueW(desktop_key, L"LogPixels");
    }
    RegCloseKey(desktop_key);
}

}  // namespace
}  // namespace quillon
