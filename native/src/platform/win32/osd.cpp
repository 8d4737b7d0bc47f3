/*
 * Runs the on-screen display's window. display sets the content and timings, restarts the hide
 * timer and starts the entering motion; a frame timer then redraws every FRAME_MS while anything
 * moves. The hide timer starts the leaving motion, and the close timer hides the window and tells
 * on_hidden. Each draw renders the moment that state_ and the clock give into a 32-bit top-down
 * DIB section sized at the primary monitor's scale, then hands it to UpdateLayeredWindow with
 * per-pixel alpha. The window finds its object through GWLP_USERDATA, so create must succeed
 * before the other methods do anything.
 */
#include "platform/win32/osd.h"

#include <cmath>
#include <string>
#include <utility>

#include "platform/win32/text.h"

namespace quillon {

namespace {

// Registered once per process; a second Win32Osd finds it already registered and carries on.
constexpr wchar_t OSD_CLASS[] = L"QuillonOsd";
// Timer ids are per window, so these only need to differ from each other; 15 ms is about 66 frames
// a second.
constexpr UINT_PTR FRAME_TIMER = 1;
constexpr UINT_PTR HIDE_TIMER = 2;   // the pill starts folding
constexpr UINT_PTR CLOSE_TIMER = 3;  // the window hides
constexpr UINT FRAME_MS = 15;

// Layered, for the painted pill's own alpha; click-through and never
// activated, as a display over the application being typed in must be.
DWORD osd_ex_style(const Win32WindowSpec& spec) {
    DWORD style = WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE;
    if (spec.always_on_top) style |= WS_EX_TOPMOST;
    // A tool window stays off the taskbar and the Alt+Tab list.
    if (!spec.shown_in_taskbar) style |= WS_EX_TOOLWINDOW;
    return style;
}

// Client-area animation off is the system's reduced-motion setting.
bool system_reduces_motion() {
    BOOL animate = TRUE;
    // If the setting cannot be read, the display animates as usual.
    if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animate, 0)) return false;
    return !animate;
}

}  // namespace

// on_close_request and on_hidden may be empty and are checked before each call; log_ is called
// without a check, so it must hold a function.
Win32Osd::Win32Osd(Win32WindowSpec spec, std::function<void(std::string_view)> log,
                   std::function<bool()> on_close_request, std::function<void()> on_hidden)
    : spec_(spec),
      log_(std::move(log)),
      on_close_request_(std::move(on_close_request)),
      on_hidden_(std::move(on_hidden)) {}

Win32Osd::~Win32Osd() {
    // The window goes first; the bitmap is then selected back out of the DC, since GDI does not
    // delete a bitmap still selected into one.
    if (window_) DestroyWindow(window_);
    if (surface_dc_) {
        SelectObject(surface_dc_, old_bitmap_);
        DeleteDC(surface_dc_);
    }
    if (surface_) DeleteObject(surface_);
}

bool Win32Osd::create(HINSTANCE instance) {
    // A painter that did not start still lets the window be made; each paint then only clears the
    // pixels, so the window shows nothing.
    if (!painter_.ready()) log_("GDI+ did not start; the on-screen display stays empty");
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = instance;
    window_class.lpszClassName = OSD_CLASS;
    window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
    if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        log_("Registering the on-screen display's window class failed (error " + std::to_string(GetLastError()) + ")");
        return false;
    }
    // This size only holds until the first draw, because UpdateLayeredWindow resizes the window to
    // the surface each frame.
    const SIZE size = physical_size(win32_primary_scale());
    // Created without WS_VISIBLE at 0,0, so it stays hidden until show_without_activating and
    // unplaced until move. this travels as the creation parameter that WM_NCCREATE stores.
    window_ = CreateWindowExW(osd_ex_style(spec_), OSD_CLASS, to_wide(spec_.title).c_str(), WS_POPUP, 0, 0, size.cx,
                              size.cy, nullptr, nullptr, instance, this);
    if (!window_) {
        log_("Creating the on-screen display's window failed (error " + std::to_string(GetLastError()) + ")");
        return false;
    }
    return true;
}

LRESULT CALLBACK Win32Osd::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Messages that come before WM_NCCREATE find no object and go straight to DefWindowProcW.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* osd = reinterpret_cast<Win32Osd*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!osd) return DefWindowProcW(window, message, wparam, lparam);
    switch (message) {
        // Clicks neither activate the window nor stop at it; hit tests fall through to what lies
        // below.
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        case WM_NCHITTEST: return HTTRANSPARENT;
        case WM_TIMER: osd->on_timer(wparam); return 0;
        case WM_CLOSE:
            // Returning 0 keeps DefWindowProcW from destroying the window, so a close request at
            // most hides it, and only when the callback exists and agrees.
            if (osd->on_close_request_ && osd->on_close_request_()) osd->hide();
            return 0;
        case WM_NCDESTROY:
            // Cleared at the last message, so later messages find no object and the destructor
            // does not destroy the window a second time.
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            osd->window_ = nullptr;
            break;
        default: break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void Win32Osd::display(bool vietnamese, bool dark, OsdTimings timings) {
    if (!window_) return;
    // A language change on a pill that is entering or shown turns the badge; from hidden or
    // leaving the pill enters afresh instead.
    const bool language_changes =
        (state_ == State::entering || state_ == State::shown) && content_.vietnamese != vietnamese;
    content_ = {vietnamese, dark};
    timings_ = timings;
    // Stopping both hide steps means a display while the pill folds cancels the fold and its
    // close.
    KillTimer(window_, HIDE_TIMER);
    KillTimer(window_, CLOSE_TIMER);
    // Read afresh each time, so a changed system setting applies from the next display.
    reduced_motion_ = system_reduces_motion();
    // With reduced motion the letter changes without the badge turning.
    if (language_changes && !reduced_motion_) flip_started_ = GetTickCount64();
    // A leaving pill restarts the entering motion from its beginning rather than turning back from
    // its current frame; a flip begun just above is dropped.
    if (state_ == State::hidden || state_ == State::leaving) {
        state_ = State::entering;
        motion_started_ = GetTickCount64();
        flip_started_.reset();
    }
    // The visible time counts from this display: with visible_ms 1500, the fold starts 1.5 s later
    // and the window hides fade_ms after that.
    if (!SetTimer(window_, HIDE_TIMER, timings_.visible_ms, nullptr)) {
        log_("The on-screen display's timer failed; it stays up until the next display");
    }
    // display draws but does not show the window; showing it is left to show_without_activating.
    start_animation();
    draw();
}

// The configured size at the primary monitor's scale, which may have changed.
SIZE Win32Osd::physical_size(double scale) const {
    // Truncates toward zero: a width of 221 at scale 1.5 gives 331.
    return SIZE{static_cast<LONG>(spec_.width * scale), static_cast<LONG>(spec_.height * scale)};
}

void Win32Osd::start_animation() {
    // Setting a frame timer that is already running only restarts its period.
    if (window_) SetTimer(window_, FRAME_TIMER, FRAME_MS, nullptr);
}

void Win32Osd::on_timer(UINT_PTR id) {
    if (id == HIDE_TIMER) {
        // Windows timers repeat, so the hide timer is stopped to fire only once per display.
        KillTimer(window_, HIDE_TIMER);
        state_ = State::leaving;
        motion_started_ = GetTickCount64();
        // The window hides fade_ms after the fold starts, whether or not the leaving motion, timed
        // by the page's values, has finished by then.
        SetTimer(window_, CLOSE_TIMER, timings_.fade_ms, nullptr);
        start_animation();
        draw();
    } else if (id == CLOSE_TIMER) {
        hide();
        // on_hidden hears only of this timed hide; hide called from outside or through a close
        // request does not reach it.
        if (on_hidden_) on_hidden_();
    } else if (id == FRAME_TIMER) {
        draw();
    }
}

void Win32Osd::show_without_activating() {
    if (!window_) return;
    // Back on top of windows that became topmost since; never activated.
    if (!SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE)) {
        log_("Raising the on-screen display failed (error " + std::to_string(GetLastError()) + ")");
    }
    // The display's own method for showing, since display only draws into the window.
    ShowWindow(window_, SW_SHOWNOACTIVATE);
}

void Win32Osd::hide() {
    if (!window_) return;
    KillTimer(window_, HIDE_TIMER);
    KillTimer(window_, CLOSE_TIMER);
    KillTimer(window_, FRAME_TIMER);
    // Back to hidden, so the next display enters from the beginning.
    state_ = State::hidden;
    flip_started_.reset();
    ShowWindow(window_, SW_HIDE);
    // Shown again before the next display, the window must be empty.
    draw();
}

bool Win32Osd::move(POINT position) {
    // False when there is no window or the move fails; size and z-order stay as they are.
    return window_ &&
           SetWindowPos(window_, nullptr, position.x, position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Osd::set_click_through(bool click_through) {
    if (!window_) return;
    const LONG_PTR style = GetWindowLongPtrW(window_, GWL_EXSTYLE);
    // Only WS_EX_TRANSPARENT changes; the other extended styles are kept.
    SetWindowLongPtrW(window_, GWL_EXSTYLE,
                      click_through ? (style | WS_EX_TRANSPARENT) : (style & ~LONG_PTR{WS_EX_TRANSPARENT}));
}

bool Win32Osd::ensure_surface(int width, int height) {
    // The surface is reused while the size matches; any other size tears it down and builds a new
    // one.
    if (surface_ && size_.cx == width && size_.cy == height) return true;
    if (surface_dc_) {
        SelectObject(surface_dc_, old_bitmap_);
        DeleteDC(surface_dc_);
        surface_dc_ = nullptr;
    }
    if (surface_) DeleteObject(surface_);
    surface_ = nullptr;
    pixels_ = nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // rows from the top
    info.bmiHeader.biPlanes = 1;
    // Each pixel is one uint32 that the painter fills as premultiplied ARGB, the form ULW_ALPHA
    // expects.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    surface_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    surface_dc_ = CreateCompatibleDC(nullptr);
    if (!surface_ || !bits || !surface_dc_) return false;
    old_bitmap_ = SelectObject(surface_dc_, surface_);
    // pixels_ points into the DIB section and stays valid only until the next rebuild.
    pixels_ = static_cast<std::uint32_t*>(bits);
    size_ = {width, height};
    return true;
}

// Draws the moment that the state and the clock give, and stops the frame
// timer once nothing moves any more.
void Win32Osd::draw() {
    if (!window_) return;
    // The scale is read each frame, so moving to another primary-monitor scale resizes the surface
    // and the window.
    const double scale = win32_primary_scale();
    const SIZE size = physical_size(scale);
    const int width = size.cx;
    const int height = size.cy;
    if (!ensure_surface(width, height)) {
        if (!logged_draw_failure_) log_("The on-screen display's drawing surface could not be made");
        logged_draw_failure_ = true;
        return;
    }
    const ULONGLONG now = GetTickCount64();
    // Milliseconds since the current motion began.
    const double elapsed = static_cast<double>(now - motion_started_);
    OsdFrame frame;
    bool moving = false;
    switch (state_) {
        // Opacity 0 makes paint only clear the pixels and sets the blend's constant alpha to 0.
        case State::hidden: frame.opacity = 0; break;
        case State::entering:
            frame = osd_frame(OsdMotion::entering, elapsed, reduced_motion_);
            // The first frame at or past the motion's end is still drawn as entering and turns the
            // state to shown.
            if (elapsed >= osd_motion_length_ms(OsdMotion::entering, reduced_motion_)) {
                state_ = State::shown;
            } else {
                moving = true;
            }
            break;
        // 1e9 ms puts every entering transition past its end, giving the settled pill.
        case State::shown: frame = osd_frame(OsdMotion::entering, 1e9, reduced_motion_); break;
        case State::leaving:
            frame = osd_frame(OsdMotion::leaving, elapsed, reduced_motion_);
            // Leaving never changes state here; only the close timer hides the window.
            moving = elapsed < osd_motion_length_ms(OsdMotion::leaving, reduced_motion_);
            break;
    }
    if (flip_started_) {
        // The flip has its own clock, so it can run across entering or shown; once badge_turn
        // reaches 1 the flip is cleared.
        frame.badge_turn = osd_badge_turn(static_cast<double>(now - *flip_started_));
        if (frame.badge_turn >= 1)
            flip_started_.reset();
        else
            moving = true;
    }
    // The frame timer stops only when neither the motion nor a flip still moves.
    if (!moving) KillTimer(window_, FRAME_TIMER);

    painter_.paint(pixels_, width, height, scale, content_, frame);
    HDC screen = GetDC(nullptr);
    POINT origin{0, 0};
    // The constant alpha multiplies each pixel's own: opacity 0.5 gives lround(127.5) = 128.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(std::lround(255 * frame.opacity)), AC_SRC_ALPHA};
    // A null destination keeps the window where it is, while size_ resizes it to the surface;
    // origin is the surface's top-left corner.
    const BOOL updated =
        UpdateLayeredWindow(window_, screen, nullptr, &size_, surface_dc_, &origin, 0, &blend, ULW_ALPHA);
    if (screen) ReleaseDC(nullptr, screen);
    // One flag covers both failures, so at most one draw failure is logged over the object's life.
    if (!updated && !logged_draw_failure_) {
        log_("Drawing the on-screen display failed (error " + std::to_string(GetLastError()) + ")");
        logged_draw_failure_ = true;
    }
}

}  // namespace quillon
