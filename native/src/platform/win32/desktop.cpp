/*
 * Runs a hidden top-level window on the UI thread, and its procedure drains two task queues:
 * post_to_ui's tasks and the desktop's own. Other threads fill both queues under tasks_mutex_ and
 * wake the loop with a single RUN_TASKS_MESSAGE. run_event_loop calls create_ui, pumps messages
 * until WM_QUIT, then calls destroy_ui. Public window methods turn a label into main or osd and
 * queue ui_show, ui_hide or ui_focus_main as own tasks. Those tasks report shown, hidden and
 * focused through tell to the window-event handler. The settings window is reached through
 * EdgeWindow, the display through Win32Osd, and the tray through Win32Tray.
 */
#include "platform/win32/desktop.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shellscalingapi.h>

#include <exception>
#include <thread>
#include <utility>

#include "platform/win32/edge_window.h"
#include "platform/win32/osd.h"
#include "platform/win32/ports.h"
#include "platform/win32/text.h"
#include "platform/win32/tray.h"

namespace quillon {

namespace {

// Registered in create_ui; a class already registered in the process is reused.
constexpr wchar_t DESKTOP_CLASS[] = L"QuillonDesktop";
// Posted to the hidden window when the task queue has work.
constexpr UINT RUN_TASKS_MESSAGE = WM_APP + 2;

// GetLastError is read when the text is built, so call this right after the failing call; the
// result reads like "Moving a window failed (error 5)".
std::string error_text(std::string_view what) {
    return std::string(what) + " failed (error " + std::to_string(GetLastError()) + ")";
}

// Strips spaces, tabs and line breaks from both ends: "  false\n" becomes "false".
std::string_view trimmed(std::string_view text) {
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

// The hidden window's procedure, a friend of the desktop.
struct DesktopWindowProc {
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        // WM_NCCREATE carries the Win32Desktop passed as the last argument of CreateWindowExW;
        // storing it lets later messages find the desktop, while earlier ones go to the default
        // procedure.
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* desktop = reinterpret_cast<Win32Desktop*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!desktop) return DefWindowProcW(window, message, wparam, lparam);
        if (message == RUN_TASKS_MESSAGE) {
            desktop->run_posted_tasks();
            return 0;
        }
        if (message == TRAY_CALLBACK_MESSAGE) {
            desktop->tray_->on_mouse(window, lparam);
            return 0;
        }
        // RegisterWindowMessageW gives 0 on failure, and taskbar_created_ is 0 before create_ui;
        // without this check WM_NULL would re-add the tray icon.
        if (message != 0 && message == desktop->taskbar_created_) {
            desktop->tray_->add_to_taskbar(window);
            return 0;
        }
        if (message == WM_CLOSE) return 0;  // never shown, never closed but by us
        // Cleared on the window's last message, so no message after destruction can reach the
        // desktop.
        if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return DefWindowProcW(window, message, wparam, lparam);
    }
};

void make_process_dpi_aware() {
    // Tries the newest form first; each call fails when unsupported or when awareness is already
    // set, and system-wide awareness is the last resort.
    if (SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return;
    // Windows before 10 (1703) know only the older forms.
    if (SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE)) return;
    SetProcessDPIAware();
}

std::optional<Monitor> win32_primary_monitor() {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    // A zero size means Windows could not say, as the header promises.
    if (width <= 0 || height <= 0) return std::nullopt;
    return Monitor{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), win32_primary_scale()};
}

double win32_primary_scale() {
    UINT dpi_x = 0, dpi_y = 0;
    HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    // Effective DPI over 96: 144 gives 1.5. Failing that, the screen DC's logical DPI is used, on
    // the same base.
    if (primary && SUCCEEDED(GetDpiForMonitor(primary, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) && dpi_x > 0) {
        return dpi_x / 96.0;
    }
    HDC screen = GetDC(nullptr);
    if (!screen) return 1.0;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

// needs_ is declared before tray_ and edge_, so edge_'s initializer may read its members; both
// lambdas send lines through needs_.log.
Win32Desktop::Win32Desktop(Win32DesktopNeeds needs)
    : needs_(std::move(needs)),
      tray_(std::make_unique<Win32Tray>([this](std::string_view line) { log(line); })),
      edge_(std::make_unique<EdgeWindow>(
          EdgeWindowNeeds{needs_.settings_window, needs_.launch_url, needs_.page_connected,
                          [this](std::string_view line) { log(line); }, needs_.open_in_browser})) {
    // In case the program has not yet: too late for windows made before, but
    // in time for the desktop's own.
    make_process_dpi_aware();
}

Win32Desktop::~Win32Desktop() = default;

void Win32Desktop::log(std::string_view line) const {
    // An empty log function drops the line.
    if (needs_.log) needs_.log(line);
}

Win32Desktop::Label Win32Desktop::label_of(std::string_view label) const {
    if (label == needs_.settings_window.label) return Label::main;
    if (label == needs_.osd_window.label) return Label::osd;
    return Label::unknown;
}

std::string Win32Desktop::label_text(Label label) const {
    return std::string(label == Label::main ? needs_.settings_window.label : needs_.osd_window.label);
}

// ---- The UI thread's loop and its task queue ----

void Win32Desktop::post_to_ui(std::function<void()> task) {
    // The wake is posted inside the same lock, so message_window_ and wake_posted_ are read
    // consistently with the queue.
    std::lock_guard lock(tasks_mutex_);
    tasks_.push_back(std::move(task));
    wake_locked();
}

void Win32Desktop::post_own_task(std::function<void()> task) {
    std::lock_guard lock(tasks_mutex_);
    own_tasks_.push_back(std::move(task));
    wake_locked();
}

// One wake-up message at a time: a burst of posts must not fill the window's message queue.
void Win32Desktop::wake_locked() {
    // Before create_ui stores the window, nothing is posted, and create_ui wakes once the window
    // exists. If PostMessageW fails, wake_posted_ stays false, so the next post tries again.
    if (message_window_ && !wake_posted_) {
        wake_posted_ = PostMessageW(static_cast<HWND>(message_window_), RUN_TASKS_MESSAGE, 0, 0) != FALSE;
    }
}

void Win32Desktop::run_own_tasks() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(tasks_mutex_);
            // Each task is taken alone and run with the lock released, so a task may post more
            // without deadlock.
            if (own_tasks_.empty()) return;
            task = std::move(own_tasks_.front());
            own_tasks_.pop_front();
        }
        run_logging_failure(task, "A window task");
    }
}

// Reached again from inside a task when it runs a modal loop (a file dialog
// pumps this window's messages): the desktop's own work goes on, but the next
// call waits until the one under way has returned, for a call running inside
// another would find the commands busy with it and wait for itself.
void Win32Desktop::run_posted_tasks() {
    {
        std::lock_guard lock(tasks_mutex_);
        // Reset before draining: a post that arrives mid-drain sends a fresh message, so no task
        // is left waiting.
        wake_posted_ = false;
    }
    run_own_tasks();
    // If task A opens a file dialog, its modal loop dispatches RUN_TASKS_MESSAGE. The nested call
    // runs own tasks, then returns here, leaving task B queued until A returns and the outer loop
    // takes it.
    if (running_task_) return;
    running_task_ = true;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(tasks_mutex_);
            if (tasks_.empty()) break;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        run_logging_failure(task, "A UI task");
        // Own tasks run after each UI task, so window work a UI task queued does not wait behind
        // the rest.
        run_own_tasks();
    }
    running_task_ = false;
}

// A task that fails must not end the loop or the worker thread it runs on.
void Win32Desktop::run_logging_failure(const std::function<void()>& task, std::string_view kind) const {
    try {
        task();
    } catch (const std::exception& error) {
        log(std::string(kind) + " failed: " + error.what());
    } catch (...) {
        log(std::string(kind) + " failed");
    }
}

int Win32Desktop::run_event_loop() {
    if (const std::optional<std::string> failure = create_ui()) {
        log(*failure);
        if (needs_.start_failed) needs_.start_failed(*failure);
        // The message loop never starts; destroy_ui is not reached either.
        return EXIT_UI_START_FAILED;
    }
    // Drains work queued before the loop began; the wake message create_ui posted later finds the
    // queues empty.
    run_posted_tasks();
    MSG message;
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // 0 means WM_QUIT; -1 means GetMessageW itself failed.
        if (got == 0) break;
        if (got == -1) {
            log(error_text("Reading the UI thread's messages"));
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    destroy_ui();
    // Set by exit's task just before PostQuitMessage; 0 when the loop ends another way.
    return exit_code_.load();
}

std::optional<std::string> Win32Desktop::create_ui() {
    // Shell calls such as opening the browser want a single-threaded apartment on this thread; a
    // failure is logged, not fatal.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (FAILED(com)) log("COM did not start on the UI thread; opening the browser may fail");
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = DesktopWindowProc::proc;
    window_class.hInstance = instance;
    window_class.lpszClassName = DESKTOP_CLASS;
    if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return error_text("Registering the desktop's window class");
    }
    // A hidden top-level window rather than a message-only one: only top-level
    // windows hear the broadcast that Explorer has restarted.
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, DESKTOP_CLASS, L"Quillon", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  instance, this);
    // Passing this in CreateWindowExW feeds WM_NCCREATE in DesktopWindowProc.
    if (!window) return error_text("Creating the desktop's hidden window");
    taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
    // Lets Explorer's broadcast through message filtering even when this process runs at a higher
    // integrity level.
    if (taskbar_created_ != 0) ChangeWindowMessageFilterEx(window, taskbar_created_, MSGFLT_ALLOW, nullptr);

    osd_ = std::make_unique<Win32Osd>(
        needs_.osd_window, [this](std::string_view line) { log(line); },
        [this] {
            // The display may close only when the handler answers allow, and with no handler set
            // tell answers allow.
            return tell({label_text(Label::osd), WindowEvent::Kind::close_requested}) == CloseAnswer::allow;
        },
        [this] {
            tell({label_text(Label::osd), WindowEvent::Kind::hidden});
        });
    // osd_window_ stays null when creation fails, and window_visible then reports false for "osd".
    if (osd_->create(instance)) osd_window_ = osd_->window();
    tray_->add_to_taskbar(window);
    // The owner is worked out anew for each dialog, not fixed now.
    set_file_dialog_owner([this] { return static_cast<HWND>(dialog_owner()); });

    std::lock_guard lock(tasks_mutex_);
    // Published last and under the lock, then woken, so tasks queued before the window existed now
    // run.
    message_window_ = window;
    wake_posted_ = false;
    wake_locked();
    return std::nullopt;
}

void Win32Desktop::destroy_ui() {
    // The dialog owner is cleared before the windows it could name go away.
    set_file_dialog_owner({});
    // A browser window left open would hold a page whose calls nobody answers.
    edge_->close_at_exit();
    tray_->remove_from_taskbar();
    osd_window_ = nullptr;
    osd_.reset();
    HWND window = nullptr;
    {
        std::lock_guard lock(tasks_mutex_);
        // Taken under the lock so wake_locked stops posting to a window that is about to be
        // destroyed.
        window = static_cast<HWND>(std::exchange(message_window_, nullptr));
    }
    if (window) DestroyWindow(window);
    CoUninitialize();
}

// The settings window while it is this run's own and on screen, so that the
// dialog stays above it and the page cannot be used behind it; otherwise the
// hidden window, never none (an unowned dialog could open behind the browser).
void* Win32Desktop::dialog_owner() {
    HWND settings = edge_->find();
    if (settings && IsWindowVisible(settings) && !IsIconic(settings)) return settings;
    // message_window_ is guarded by tasks_mutex_, even on the UI thread.
    std::lock_guard lock(tasks_mutex_);
    return message_window_;
}

namespace {

BOOL CALLBACK cancel_if_dialog(HWND window, LPARAM) {
    // Sixteen characters hold "#32770"; longer class names are cut off and so never match.
    wchar_t window_class[16] = {};
    GetClassNameW(window, window_class, 16);
    // #32770: the dialog class, the file dialogs' own.
    if (std::wstring_view(window_class) == L"#32770" && IsWindowVisible(window)) {
        // Posted rather than sent, so the dialog handles the cancel from its own modal loop.
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    // TRUE keeps the enumeration going over every window of the thread.
    return TRUE;
}

}  // namespace

void Win32Desktop::cancel_dialogs_of_a_call() {
    // Only a post_to_ui task under way can be a page call waiting on a dialog.
    if (running_task_) EnumThreadWindows(GetCurrentThreadId(), cancel_if_dialog, 0);
}

void Win32Desktop::exit(int code) {
    // The quit is queued behind earlier UI tasks; the own task that cancels their dialogs runs
    // even inside a dialog's modal loop, so a blocked task returns and the quit is reached.
    post_to_ui([this, code] {
        exit_code_ = code;
        PostQuitMessage(code);
    });
    // A call waiting on a dialog would hold the exit back until the user closed it.
    post_own_task([this] { cancel_dialogs_of_a_call(); });
}

std::vector<std::string> Win32Desktop::arguments() {
    std::vector<std::string> result;
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words) {
        log(error_text("Reading the command line"));
        return result;
    }
    for (int i = 0; i < count; ++i) result.push_back(utf8_from_wide(words[i]));
    // The array from CommandLineToArgvW is freed with LocalFree.
    LocalFree(words);
    return result;
}

Outcome Win32Desktop::start_task(std::function<void()> task) {
    try {
        // std::thread throws when no thread can start. The detached thread uses this, so the
        // desktop must outlive every worker task.
        std::thread([this, task = std::move(task)] { run_logging_failure(task, "A worker task"); }).detach();
    } catch (const std::exception& error) {
        return Outcome::failure(std::string("no worker thread: ") + error.what());
    }
    return Outcome::success();
}

// ---- Windows ----

CloseAnswer Win32Desktop::tell(const WindowEvent& event) {
    // Copied under the lock and called outside it, so a handler may replace itself without
    // deadlock.
    std::function<CloseAnswer(const WindowEvent&)> handler;
    {
        std::lock_guard lock(handler_mutex_);
        handler = window_event_handler_;
    }
    // With no handler, every close is allowed.
    return handler ? handler(event) : CloseAnswer::allow;
}

void Win32Desktop::set_window_event_handler(std::function<CloseAnswer(const WindowEvent&)> handler) {
    std::lock_guard lock(handler_mutex_);
    window_event_handler_ = std::move(handler);
}

Outcome Win32Desktop::post_window_task(std::string_view label, std::function<void(Label)> task) {
    const Label which = label_of(label);
    // An unknown label fails at once on the caller's thread; a known one is resolved before
    // queuing.
    if (which == Label::unknown) return Outcome::failure("no window \"" + std::string(label) + "\"");
    post_own_task([which, task = std::move(task)] { task(which); });
    return Outcome::success();
}

void Win32Desktop::ui_show(Label label, bool activate) {
    if (label == Label::main) {
        // When the browser window cannot be shown, no events are told.
        if (!edge_->show(activate)) return;
        tell({label_text(Label::main), WindowEvent::Kind::shown});
        if (activate) tell({label_text(Label::main), WindowEvent::Kind::focused});
    } else if (osd_) {
        // The display is never activated, not even through show_window.
        osd_->show_without_activating();
        tell({label_text(Label::osd), WindowEvent::Kind::shown});
    }
}

// Focusing follows showing: a page the show has just opened is not looked
// for (nor opened) a second time.
void Win32Desktop::ui_focus_main() {
    if (!edge_->focus()) return;
    tell({label_text(Label::main), WindowEvent::Kind::shown});
    tell({label_text(Label::main), WindowEvent::Kind::focused});
}

// The settings window belongs to Edge: hiding it would leave a hidden browser
// window behind when the program ends, so it is closed instead.
void Win32Desktop::ui_hide(Label label) {
    if (label == Label::main) {
        edge_->close();
    } else if (osd_) {
        osd_->hide();
    }
    // Told for either window after closing or hiding it.
    tell({label_text(label), WindowEvent::Kind::hidden});
}

bool Win32Desktop::has_window(std::string_view label) { return label_of(label) != Label::unknown; }

Outcome Win32Desktop::show_window(std::string_view label) {
    // Only the settings window is activated; the display is shown without focus.
    return post_window_task(label, [this](Label which) { ui_show(which, which == Label::main); });
}

Outcome Win32Desktop::show_without_activating(std::string_view label) {
    return post_window_task(label, [this](Label which) { ui_show(which, false); });
}

Outcome Win32Desktop::hide_window(std::string_view label) {
    return post_window_task(label, [this](Label which) { ui_hide(which); });
}

Outcome Win32Desktop::close_window(std::string_view label) { return hide_window(label); }

Outcome Win32Desktop::focus_window(std::string_view label) {
    if (label_of(label) == Label::osd) return Outcome::failure("the on-screen display never takes the focus");
    return post_window_task(label, [this](Label) { ui_focus_main(); });
}

bool Win32Desktop::window_visible(std::string_view label) {
    switch (label_of(label)) {
        case Label::main: {
            HWND window = edge_->find();
            // Read straight from the calling thread rather than queued, and the same holds for the
            // display's window kept in osd_window_.
            return window && IsWindowVisible(window);
        }
        case Label::osd: {
            HWND window = static_cast<HWND>(osd_window_.load());
            return window && IsWindowVisible(window);
        }
        case Label::unknown: break;
    }
    return false;
}

Outcome Win32Desktop::set_ignore_mouse(std::string_view label, bool ignore) {
    if (label_of(label) == Label::main) {
        // Refused at once on the caller's thread; nothing is queued.
        return Outcome::failure("the settings window is a browser window and always takes the mouse");
    }
    return post_window_task(label, [this, ignore](Label) {
        if (osd_) osd_->set_click_through(ignore);
    });
}

Outcome Win32Desktop::move_window(std::string_view label, ScreenPoint position) {
    const POINT point{static_cast<LONG>(position.x), static_cast<LONG>(position.y)};
    return post_window_task(label, [this, point](Label which) {
        // A missing display counts as a failed move, and GetLastError is logged with it.
        const bool moved = which == Label::main ? edge_->move(point) : (osd_ && osd_->move(point));
        if (!moved) log(error_text("Moving a window"));
    });
}

std::optional<Monitor> Win32Desktop::primary_monitor() { return win32_primary_monitor(); }

// ---- Events and the tray ----

Outcome Win32Desktop::emit_to_all(std::string_view event, std::string_view json_payload) {
    // The event and payload are copied, because the views may not outlive the call.
    post_own_task([this, event = std::string(event), payload = std::string(json_payload)] {
        // The on-screen display is drawn here rather than by a page.
        if (event == "show-osd" && osd_) {
            // Passes true unless the trimmed payload is exactly "false": " false " gives false,
            // "{}" gives true. The theme and timings are read when the task runs, which is why
            // set_osd_timings takes effect at the next display.
            osd_->display(trimmed(payload) != "false", osd_dark_.load(),
                          OsdTimings{osd_visible_ms_.load(), osd_fade_ms_.load()});
        }
        // Every event, "show-osd" included, is then handed to the pages.
        if (needs_.forward_event) needs_.forward_event(event, payload);
    });
    return Outcome::success();
}

void Win32Desktop::set_osd_theme(bool dark) { osd_dark_ = dark; }

void Win32Desktop::set_osd_timings(OsdTimings timings) {
    osd_visible_ms_ = timings.visible_ms;
    osd_fade_ms_ = timings.fade_ms;
}

Outcome Win32Desktop::add_tray_icon(TrayIconSpec spec) {
    // The picture is checked before the tray is touched.
    if (auto problem = picture_problem(spec.picture)) return Outcome::failure(*problem);
    if (!tray_->set_spec(std::move(spec))) return Outcome::failure("the tray icon is there already");
    post_own_task([this] {
        HWND window = nullptr;
        {
            std::lock_guard lock(tasks_mutex_);
            window = static_cast<HWND>(message_window_);
        }
        // Before create_ui there is no window; create_ui adds the icon itself once the window
        // exists.
        if (window) tray_->add_to_taskbar(window);
    });
    return Outcome::success();
}

bool Win32Desktop::has_tray_icon(std::string_view id) { return tray_->has(id); }

Outcome Win32Desktop::set_tray_icon_picture(std::string_view id, const Picture& picture) {
    if (auto problem = picture_problem(picture)) return Outcome::failure(*problem);
    if (!tray_->set_picture(id, picture)) {
        return Outcome::failure("no tray icon with id \"" + std::string(id) + "\"");
    }
    // The new picture is stored at once, but it reaches the taskbar on the UI thread.
    post_own_task([this] { tray_->refresh_picture(); });
    return Outcome::success();
}

}  // namespace quillon
