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
constexpr wchar_t SETTINGS_PAGE_TITLE[] = L"Quillon";
// The settings window's size in logical pixels.
constexpr int MAIN_WIDTH = 780;
constexpr int MAIN_HEIGHT = 520;
// A window asked for a moment ago may not be there yet; asking again would open a second one.
constexpr ULONGLONG OPENING_GRACE_MS = 8000;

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
    const FileText local = files.known_folder(KnownFolder::LocalAppData);
    if (!local.ok) {
        log("Finding the local application data folder failed: " + local.error);
        return std::nullopt;
    }
    const std::string folder = local.text + "\\Quillon\\EdgeProfile";
    const FileOutcome created = files.create_folders(folder);
    if (!created.ok) {
        log("Creating the settings window's profile folder failed: " + created.error);
        return std::nullopt;
    }
    return to_wide(folder);
}

BOOL CALLBACK match_settings_window(HWND window, LPARAM found) {
    std::array<wchar_t, 64> text{};
    if (GetClassNameW(window, text.data(), static_cast<int>(text.size())) == 0 ||
        std::wstring_view(text.data()) != EDGE_WINDOW_CLASS) {
        return TRUE;
    }
    text.fill(0);
    GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    if (std::wstring_view(text.data()) != SETTINGS_PAGE_TITLE) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

}  // namespace

std::optional<std::wstring> edge_path() {
    if (auto path = app_path_in(HKEY_CURRENT_USER)) return path;
    return app_path_in(HKEY_LOCAL_MACHINE);
}

std::wstring edge_command_line(std::wstring_view edge, std::string_view url, std::wstring_view profile_folder,
                               SIZE size, POINT position) {
    std::wstring line = L"\"" + std::wstring(edge) + L"\"";
    line += L" --app=\"" + to_wide(url) + L"\"";
    line += L" --user-data-dir=\"" + std::wstring(profile_folder) + L"\"";
    line += L" --window-size=" + std::to_wstring(size.cx) + L"," + std::to_wstring(size.cy);
    line += L" --window-position=" + std::to_wstring(position.x) + L"," + std::to_wstring(position.y);
    line += L" --no-first-run";
    return line;
}

EdgeWindow::EdgeWindow(std::function<std::string(std::string_view)> launch_url,
                       std::function<void(std::string_view)> log)
    : launch_url_(std::move(launch_url)), log_(std::move(log)) {}

HWND EdgeWindow::find() const {
    HWND found = nullptr;
    EnumWindows(match_settings_window, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool EdgeWindow::show(bool activate) {
    HWND window = find();
    if (!window) {
        if (opened_at_ != 0 && GetTickCount64() - opened_at_ < OPENING_GRACE_MS) return true;
        return open();
    }
    if (IsIconic(window)) {
        ShowWindow(window, activate ? SW_RESTORE : SW_SHOWNOACTIVATE);
    } else {
        ShowWindow(window, activate ? SW_SHOW : SW_SHOWNOACTIVATE);
    }
    if (activate && !SetForegroundWindow(window)) log_("Bringing the settings window forward was refused");
    return true;
}

void EdgeWindow::close() {
    opened_at_ = 0;
    if (HWND window = find()) PostMessageW(window, WM_CLOSE, 0, 0);
}

bool EdgeWindow::move(POINT position) {
    HWND window = find();
    return window && SetWindowPos(window, nullptr, position.x, position.y, 0, 0,
                                  SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool EdgeWindow::open() {
    const std::string url = launch_url_ ? launch_url_("main") : std::string();
    if (url.empty()) {
        log_("The settings window cannot open: the page host is not running");
        return false;
    }
    // Let the window that is about to appear come to the front.
    AllowSetForegroundWindow(ASFW_ANY);
    if (const std::optional<std::wstring> edge = edge_path()) {
        if (const std::optional<std::wstring> profile = profile_folder(log_)) {
            const double scale = win32_primary_scale();
            const SIZE size{static_cast<LONG>(MAIN_WIDTH * scale), static_cast<LONG>(MAIN_HEIGHT * scale)};
            const POINT centre{std::max(0L, (GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2),
                               std::max(0L, (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2)};
            std::wstring line = edge_command_line(*edge, url, *profile, size, centre);
            STARTUPINFOW startup{};
            startup.cb = sizeof(startup);
            PROCESS_INFORMATION process{};
            if (CreateProcessW(edge->c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process)) {
                CloseHandle(process.hThread);
                CloseHandle(process.hProcess);
                opened_at_ = GetTickCount64();
                return true;
            }
            log_("Starting Microsoft Edge failed (error " + std::to_string(GetLastError()) +
                 "); opening the default browser instead");
        }
    } else {
        log_("Microsoft Edge was not found; opening the settings page in the default browser");
    }
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", to_wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result <= 32) {
        log_("Opening the settings page in the default browser failed (error " + std::to_string(result) + ")");
        return false;
    }
    opened_at_ = GetTickCount64();
    return true;
}

}  // namespace quillon
