// Window "osd": a click-through, topmost, never-activated layered window that
// draws the on-screen display's pill with per-pixel alpha. A display shows the
// pill, keeps it up for the visible time, folds it away over the fade time and
// hides the window; a new display while shown or folding starts it over.
// Everything here runs on the UI thread.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string_view>

#include "platform/win32/osd_paint.h"
#include "platform/win32/desktop.h"

namespace quillon {

class Win32Osd {
public:
    // `spec` is the window as configured; `on_close_request` answers whether
    // a close request may hide the window; `on_hidden` hears when the display
    // has hidden the window itself.
    Win32Osd(Win32WindowSpec spec, std::function<void(std::string_view)> log, std::function<bool()> on_close_request,
             std::function<void()> on_hidden);
    ~Win32Osd();
    Win32Osd(const Win32Osd&) = delete;
    Win32Osd& operator=(const Win32Osd&) = delete;

    bool create(HINSTANCE instance);
    HWND window() const { return window_; }

    void display(bool vietnamese, bool dark, OsdTimings timings);
    void show_without_activating();
    void hide();
    bool move(POINT position);
    void set_click_through(bool click_through);

private:
    enum class State { hidden, entering, shown, leaving };

    static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void on_timer(UINT_PTR id);
    void draw();
    bool ensure_surface(int width, int height);
    void start_animation();
    SIZE physical_size(double scale) const;

    Win32WindowSpec spec_;
    std::function<void(std::string_view)> log_;
    std::function<bool()> on_close_request_;
    std::function<void()> on_hidden_;
    OsdPainter painter_;
    HWND window_ = nullptr;
    HDC surface_dc_ = nullptr;
    HBITMAP surface_ = nullptr;
    HGDIOBJ old_bitmap_ = nullptr;
    std::uint32_t* pixels_ = nullptr;
    SIZE size_{0, 0};

    State state_ = State::hidden;
    OsdContent content_;
    OsdTimings timings_;
    bool reduced_motion_ = false;
    ULONGLONG motion_started_ = 0;
    std::optional<ULONGLONG> flip_started_;
    bool logged_draw_failure_ = false;
};

}  // namespace quillon
