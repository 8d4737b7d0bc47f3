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
#include "platform/win32/text.h"
#include "app/osd.h"
#include "settings/settings.h"

namespace quillon {
namespace {

using namespace std::chrono_literals;

constexpr auto GENEROUS = 60s;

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
        needs.launch_url = [this](std::string_view label) { return label == "main" ? launch_url : std::string(); };
        needs.forward_event = [this](std::string_view event, std::string_view payload) {
            record(forwarded, std::string(event) + " " + std::string(payload));
        };
        needs.log = [this](std::string_view line) { record(logged, std::string(line)); };
        desktop = std::make_unique<Win32Desktop>(std::move(needs));
        desktop->set_window_event_handler([this](const WindowEvent& event) {
            record(window_events, event.label + " " + std::to_string(static_cast<int>(event.kind)));
            return CloseAnswer::allow;
        });
        ui = std::thread([this] { exit_code = desktop->run_event_loop(); });
    }

    void TearDown() override {
        if (!desktop) return;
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
    std::mutex mutex;
    std::vector<std::string> forwarded, logged, window_events;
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
    EXPECT_NE(command.str().find(" --window-size=780,520"), std::string::npos) << command.str();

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

    // Reports the theme as the settings page's bridge does: with the session
    // that the page's launch address gives and the window token in the page.
    bool report_theme(const std::string& theme) {
        const auto address = control("launch-url", {{"label", "main"}});
        if (!address || !address->is_string()) return false;
        const std::string url = address->get<std::string>();
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(GENEROUS);
        const auto launched = client.Get(url.substr(url.find("/__launch")));
        if (!launched || launched->status != 303) return false;
        const std::string set_cookie = launched->get_header_value("Set-Cookie");
        const std::string cookie = set_cookie.substr(0, set_cookie.find(';'));
        const auto page = client.Get("/index.html", {{"Cookie", cookie}});
        static const std::regex TOKEN(R"re(const windowToken = "([0-9a-f]+)")re");
        std::smatch token;
        if (!page || !std::regex_search(page->body, token, TOKEN)) return false;
        const auto reported = client.Post(
            "/__bridge/theme",
            {{"Cookie", cookie}, {"Origin", "http://127.0.0.1:" + std::to_string(port_)}, {"X-Quillon-Window", token[1]}},
            nlohmann::json{{"theme", theme}}.dump(), "application/json");
        return reported && reported->status == 200;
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

}  // namespace
}  // namespace quillon
