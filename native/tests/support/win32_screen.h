// The Windows desktop on a screen (Wine on a virtual X display), for the
// tests of tests/desktop_win32: screenshots of the X display and where a
// colour lies in them, the pill of the on-screen display looked for in one,
// and the desktop run with its loop on a thread of its own. Every test
// skips without a display.
//
// What Wine cannot show here: a notification area to look at (the icon is
// added, but nothing draws it on a bare X display), Explorer restarting, a
// real Edge, and per-pixel blending with what lies below the display (without
// a compositing manager X shows the display's premultiplied colours over
// black); so the pixels checked are the opaque ones.
#pragma once

// winsock2.h must come before windows.h, which the HTTP client's includes
// would otherwise find first.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app_config/app_config.h"
#include "app_config/win32_window_spec.h"
#include "platform/win32/desktop.h"
#include "platform/win32/text.h"

namespace quillon::testing::win32 {

using namespace std::chrono_literals;

inline constexpr auto GENEROUS = 60s;

// The settings page's size as the desktop is handed it.
inline constexpr Win32WindowSpec SETTINGS_WINDOW = window_spec_of(MAIN_WINDOW_CONFIG);
inline constexpr SIZE SETTINGS_PAGE{static_cast<LONG>(SETTINGS_WINDOW.width),
                                    static_cast<LONG>(SETTINGS_WINDOW.height)};

inline bool has_display() {
    wchar_t value[256];
    return GetEnvironmentVariableW(L"DISPLAY", value, 256) > 0;
}

// Polls the condition, pumping this thread's messages, until it holds or the
// bound passes.
inline bool eventually(const std::function<bool()>& condition, std::chrono::seconds bound = GENEROUS) {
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

inline bool close_to(Rgb pixel, std::uint32_t rgb, int tolerance) {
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
inline std::optional<Screenshot> take_screenshot() {
    static int taken = 0;
    const std::string stem =
        "/tmp/quillon-screen-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++taken);
    const std::string command = "/bin/sh -c \"(xwd -root -silent | convert xwd:- ppm:" + stem + ".part && mv " + stem +
                                ".part " + stem + ".ppm) || touch " + stem + ".failed\"";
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

inline Found find_colour(const Screenshot& shot, std::uint32_t rgb, const Box& box, int tolerance) {
    Found found;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (!close_to(shot.at(x, y), rgb, tolerance)) continue;
            (box.contains(x, y) ? found.inside : found.outside) += 1;
        }
    }
    return found;
}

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
inline ::testing::AssertionResult shows_pill(const Screenshot& shot, const Box& window, const PillCase& pill) {
    const Found badge = find_colour(shot, pill.badge, window, 4);
    const Found name = find_colour(shot, pill.name, window, 12);
    const Found letter = find_colour(shot, 0xFFFFFF, window, 10);
    if (badge.inside >= 150 && badge.outside == 0 && name.inside >= 5 && letter.inside >= 5) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "badge " << badge.inside << " in, " << badge.outside << " out; name "
                                         << name.inside << "; letter " << letter.inside;
}

}  // namespace quillon::testing::win32
