// The program and its windows seen from outside, for the tests of
// tests/desktop_win32: Edge's application windows, a stand-in Edge
// registered for a test, the file dialogs of a process, and quillon.exe
// started and driven through its control channel and its page bridge.
#pragma once

// The HTTP client brings in winsock2.h, which must come before windows.h.
#include <httplib.h>
#include <windows.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win32/text.h"
#include "support/win32_screen.h"

namespace quillon::testing::win32 {

// Edge's application windows showing the settings page.
inline int settings_windows() {
    int windows = 0;
    EnumWindows(
        [](HWND window, LPARAM count) -> BOOL {
            wchar_t title[32] = {}, window_class[32] = {};
            GetWindowTextW(window, title, 32);
            GetClassNameW(window, window_class, 32);
            if (std::wstring_view(title) == L"Quillon" && std::wstring_view(window_class) == L"Chrome_WidgetWin_1") {
                ++*reinterpret_cast<int*>(count);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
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
inline std::vector<HWND> dialogs_of(DWORD process_id) {
    struct Search {
        DWORD process_id;
        std::vector<HWND> found;
    } search{process_id, {}};
    EnumWindows(
        [](HWND window, LPARAM address) -> BOOL {
            auto& search = *reinterpret_cast<Search*>(address);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t window_class[16] = {};
            GetClassNameW(window, window_class, 16);
            if (owner == search.process_id && IsWindowVisible(window) && std::wstring_view(window_class) == L"#32770") {
                search.found.push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline std::optional<HWND> one_dialog_of(DWORD process_id) {
    const std::vector<HWND> dialogs = dialogs_of(process_id);
    if (dialogs.size() != 1) return std::nullopt;
    return dialogs.front();
}

// quillon.exe as the autostart entry starts it, with a control secret of its
// own; its output goes to a file, where it says its page address. Ended from
// the tray, or killed when that fails, however the test ends.
class RunningQuillon {
public:
    RunningQuillon() {
        output_path_ = L"Z:\\tmp\\quillon-program-" + std::to_wstring(GetCurrentProcessId()) + L".out";
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE output = CreateFileW(output_path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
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

}  // namespace quillon::testing::win32
