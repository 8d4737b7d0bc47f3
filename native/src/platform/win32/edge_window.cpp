#include "platform/win32/edge_window.h"

#include <shellapi.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/file_system.h"
#include "platform/win32/desktop.h"
#include "platform/win32/text.h"

namespace quillon {

namespace {

constexpr wchar_t EDGE_APP_PATH[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";
// Edge's top-level windows; an application window's title is its page's.
constexpr wchar_t EDGE_WINDOW_CLASS[] = L"Chrome_WidgetWin_1";
// The default browser shows the page's title before its own name.
constexpr std::wstring_view BROWSER_TITLE_SEPARATORS[] = {L" - ", L" \u2014 ", L" \u2013 "};
// A window asked for a moment ago may not be there yet (a browser starting,
// a page loading and connecting); asking again would open a second one.
constexpr ULONGLONG OPENING_GRACE_MS = 8000;
// How long the program's end waits for its Edge to close.
constexpr DWORD EDGE_EXIT_WAIT_MS = 5000;
constexpr DWORD EDGE_EXIT_POLL_MS = 50;

std::optional<std::wstring> app_path_in(HKEY root) {
    std::array<wchar_t, MAX_PATH * 2> buffer{};
    DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (RegGetValueW(root, EDGE_APP_PATH, nullptr, RRF_RT_REG_SZ, nullptr, buffer.data(), &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::wstring path(buffer.data());
    // App Paths entries are sometimes quoted.
    if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"') path = path.substr(1, path.size() - 2);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
    return path;
}

// The program's own Edge profile, so that the page's local storage survives
// restarts and stays apart from the user's browsing.
std::optional<std::wstring> profile_folder(const std::function<void(std::string_view)>& log) {
    FileSystem& files = system_file_system();
    const Result<std::string> local = files.known_folder(KnownFolder::LocalAppData);
    if (!local.ok()) {
        log("Finding the local application data folder failed: " + local.error);
        return std::nullopt;
    }
    const std::string folder = *local.value + "\\Quillon\\EdgeProfile";
    const Outcome created = files.create_folders(folder);
    if (!created.ok()) {
        log("Creating the settings window's profile folder failed: " + created.error);
        return std::nullopt;
    }
    return to_wide(folder);
}

std::wstring window_text(HWND window) {
    std::array<wchar_t, 256> text{};
    GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    return std::wstring(text.data());
}

bool has_class(HWND window, std::wstring_view name) {
    std::array<wchar_t, 64> text{};
    return GetClassNameW(window, text.data(), static_cast<int>(text.size())) != 0 &&
           std::wstring_view(text.data()) == name;
}

struct SettingsWindowSearch {
    std::wstring_view title;
    DWORD process_id = 0;
    HWND found = nullptr;
};

BOOL CALLBACK match_settings_window(HWND window, LPARAM search_address) {
    auto& search = *reinterpret_cast<SettingsWindowSearch*>(search_address);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search.process_id || !has_class(window, EDGE_WINDOW_CLASS)) return TRUE;
    if (window_text(window) != search.title) return TRUE;
    search.found = window;
    return FALSE;
}

// A browser window whose selected tab shows the settings page.
BOOL CALLBACK match_browser_tab(HWND window, LPARAM search_address) {
    auto& search = *reinterpret_cast<SettingsWindowSearch*>(search_address);
    if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER) != nullptr) return TRUE;
    const std::wstring title = window_text(window);
    if (!title.starts_with(search.title)) return TRUE;
    const std::wstring_view rest = std::wstring_view(title).substr(search.title.size());
    for (const std::wstring_view separator : BROWSER_TITLE_SEPARATORS) {
        if (rest.starts_with(separator) && rest.size() > separator.size()) {
            search.found = window;
            return FALSE;
        }
    }
    return TRUE;
}

bool shell_open(const std::string& url, const std::function<void(std::string_view)>& log) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", to_wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result > 32) return true;
    log("Opening the settings page in the default browser failed (error " + std::to_string(result) + ")");
    return false;
}

void bring_forward(HWND window, bool activate, const std::function<void(std::string_view)>& log) {
    if (IsIconic(window)) {
        ShowWindow(window, activate ? SW_RESTORE : SW_SHOWNOACTIVATE);
    } else {
        ShowWindow(window, activate ? SW_SHOW : SW_SHOWNOACTIVATE);
    }
    if (activate && !SetForegroundWindow(window)) log("Bringing the settings window forward was refused");
}

}  // namespace

std::optional<std::wstring> edge_path() {
    if (auto path = app_path_in(HKEY_CURRENT_USER)) return path;
    return app_path_in(HKEY_LOCAL_MACHINE);
}

EdgeGeometry edge_geometry(RECT work_area, double scale, SIZE page) {
    if (!(scale > 0)) scale = 1;
    const auto dips = [scale](LONG physical) { return static_cast<LONG>(physical / scale); };
    EdgeGeometry geometry;
    geometry.size = SIZE{page.cx, page.cy + EDGE_APP_TITLE_BAR};
    const LONG left = dips(work_area.left), top = dips(work_area.top);
    const LONG width = dips(work_area.right - work_area.left), height = dips(work_area.bottom - work_area.top);
    geometry.position =
        POINT{left + std::max(0L, (width - geometry.size.cx) / 2), top + std::max(0L, (height - geometry.size.cy) / 2)};
    return geometry;
}

std::wstring edge_command_line(std::wstring_view edge, std::string_view url, std::wstring_view profile_folder,
                               const EdgeGeometry& geometry) {
    std::wstring line = L"\"" + std::wstring(edge) + L"\"";
    line += L" --app=\"" + to_wide(url) + L"\"";
    line += L" --user-data-dir=\"" + std::wstring(profile_folder) + L"\"";
    line += L" --window-size=" + std::to_wstring(geometry.size.cx) + L"," + std::to_wstring(geometry.size.cy);
    line += L" --window-position=" + std::to_wstring(geometry.position.x) + L"," + std::to_wstring(geometry.position.y);
    line += L" --no-first-run";
    return line;
}

EdgeWindow::EdgeWindow(EdgeWindowNeeds needs) : needs_(std::move(needs)), title_(to_wide(needs_.window.title)) {}

EdgeWindow::~EdgeWindow() {
    std::lock_guard lock(started_mutex_);
    for (const StartedEdge& edge : started_) CloseHandle(edge.process);
}

std::vector<DWORD> EdgeWindow::started_ids() const {
    std::lock_guard lock(started_mutex_);
    std::vector<DWORD> ids;
    for (const StartedEdge& edge : started_) ids.push_back(edge.id);
    return ids;
}

void EdgeWindow::forget_ended() {
    std::lock_guard lock(started_mutex_);
    std::erase_if(started_, [](const StartedEdge& edge) {
        if (WaitForSingleObject(edge.process, 0) == WAIT_TIMEOUT) return false;
        CloseHandle(edge.process);
        return true;
    });
}

HWND EdgeWindow::find() const {
    for (const DWORD id : started_ids()) {
        SettingsWindowSearch search{title_, id, nullptr};
        EnumWindows(match_settings_window, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
    }
    return nullptr;
}

bool EdgeWindow::show(bool activate) {
    last_show_opened_ = false;
    if (HWND window = find()) {
        bring_forward(window, activate, needs_.log);
        return true;
    }
    forget_ended();
    // Started a moment ago and not showing its window yet: asking again would open a second one.
    const bool starting = GetTickCount64() - opened_at_ < OPENING_GRACE_MS;
    if (opened_in_ == OpenedIn::edge && starting && !started_ids().empty()) return true;
    if (opened_in_ == OpenedIn::default_browser) return show_in_default_browser(activate);
    return open();
}

// The focus that follows a show in the same act (a click on "show" shows,
// then focuses): a page opened by that show cannot be found yet (a browser
// starting, a tab loading, or a browser whose windows cannot be seen at all),
// so looking again would open a second tab with a second address.
bool EdgeWindow::focus() {
    if (std::exchange(last_show_opened_, false)) return true;
    return show(true);
}

bool EdgeWindow::show_in_default_browser(bool activate) {
    if (needs_.page_connected && needs_.page_connected()) {
        SettingsWindowSearch search{title_};
        EnumWindows(match_browser_tab, reinterpret_cast<LPARAM>(&search));
        if (HWND tab = search.found) {
            bring_forward(tab, activate, needs_.log);
            return true;
        }
        // The page is open in a tab the browser does not show: a fresh tab of
        // this run's pages is the one way to the front.
        return open();
    }
    if (GetTickCount64() - opened_at_ < OPENING_GRACE_MS) return true;
    return open();
}

void EdgeWindow::close() {
    if (HWND window = find()) PostMessageW(window, WM_CLOSE, 0, 0);
}

// An Edge started a moment ago may not show its window yet: it is waited for,
// since it would otherwise open the page of a program that has ended. An Edge
// that runs on without a window of ours is not waited for.
void EdgeWindow::close_at_exit() {
    const ULONGLONG deadline = GetTickCount64() + EDGE_EXIT_WAIT_MS;
    std::vector<DWORD> told_to_close;
    for (;;) {
        forget_ended();
        const bool starting = GetTickCount64() - opened_at_ < OPENING_GRACE_MS;
        bool waiting = false;
        for (const DWORD id : started_ids()) {
            if (std::ranges::find(told_to_close, id) != told_to_close.end()) {
                waiting = true;
                continue;
            }
            SettingsWindowSearch search{title_, id, nullptr};
            EnumWindows(match_settings_window, reinterpret_cast<LPARAM>(&search));
            if (search.found) {
                PostMessageW(search.found, WM_CLOSE, 0, 0);
                told_to_close.push_back(id);
            }
            waiting = waiting || search.found || starting;
        }
        if (!waiting) return;
        if (GetTickCount64() >= deadline) {
            needs_.log("Microsoft Edge did not close the settings window in time");
            return;
        }
        Sleep(EDGE_EXIT_POLL_MS);
    }
}

SIZE EdgeWindow::page_size() const {
    return SIZE{static_cast<LONG>(needs_.window.width), static_cast<LONG>(needs_.window.height)};
}

bool EdgeWindow::move(POINT position) {
    HWND window = find();
    return window &&
           SetWindowPos(window, nullptr, position.x, position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool EdgeWindow::open() {
    const std::string url = needs_.launch_url ? needs_.launch_url(needs_.window.label) : std::string();
    if (url.empty()) {
        needs_.log("The settings window cannot open: the page host is not running");
        return false;
    }
    // Let the window that is about to appear come to the front.
    AllowSetForegroundWindow(ASFW_ANY);
    if (const std::optional<std::wstring> edge = edge_path()) {
        if (open_in_edge(*edge, url)) return true;
    } else {
        needs_.log("Microsoft Edge was not found; opening the settings page in the default browser");
    }
    return open_in_default_browser(url);
}

bool EdgeWindow::open_in_edge(const std::wstring& edge, const std::string& url) {
    const std::optional<std::wstring> profile = profile_folder(needs_.log);
    if (!profile) return false;
    RECT work_area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work_area, 0);
    std::wstring line =
        edge_command_line(edge, url, *profile, edge_geometry(work_area, win32_primary_scale(), page_size()));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(edge.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        needs_.log("Starting Microsoft Edge failed (error " + std::to_string(GetLastError()) +
                   "); opening the default browser instead");
        return false;
    }
    CloseHandle(process.hThread);
    {
        std::lock_guard lock(started_mutex_);
        started_.push_back(StartedEdge{process.hProcess, process.dwProcessId});
    }
    opened_in_ = OpenedIn::edge;
    opened_at_ = GetTickCount64();
    last_show_opened_ = true;
    return true;
}

bool EdgeWindow::open_in_default_browser(const std::string& url) {
    const bool opened = needs_.open_in_browser ? needs_.open_in_browser(url) : shell_open(url, needs_.log);
    if (!opened) return false;
    opened_in_ = OpenedIn::default_browser;
    opened_at_ = GetTickCount64();
    last_show_opened_ = true;
    return true;
}

}  // namespace quillon
