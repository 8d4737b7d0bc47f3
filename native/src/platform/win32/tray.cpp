/*
 * Shows the program's icon in the notification area and turns its mouse messages into events and a
 * popup menu. The spec and the pending picture are shared under mutex_. The icon handle, the owner
 * window and on_taskbar_ are read and written without that lock. A picture from set_spec or
 * set_picture reaches the taskbar only when add_to_taskbar or refresh_picture builds an icon from
 * it. Every shell call goes through notify_, which is Shell_NotifyIconW unless another function is
 * given.
 */
#include "platform/win32/tray.h"

#include <shellapi.h>

#include <cstring>
#include <utility>
#include <vector>

#include "platform/win32/text.h"

namespace quillon {

namespace {

// The icon's id within our window; Windows knows it by window and id.
constexpr UINT TRAY_ICON_UID = 1;
// Menu command ids: the item's place in the menu plus this.
constexpr UINT FIRST_MENU_COMMAND = 100;

// GetLastError is read when the text is built, so this must come straight after the failing call.
std::string last_error_text(std::string_view what) {
    return std::string(what) + " failed (error " + std::to_string(GetLastError()) + ")";
}

// Down and up clicks differ by the last field: true for a release, false for a press and for
// double clicks. A move reports the left button only to fill the field. Any other message clears
// is_event and returns an empty event.
TrayIconEvent event_of(UINT mouse_message, bool& is_event) {
    is_event = true;
    switch (mouse_message) {
        case WM_LBUTTONDOWN: return {TrayIconEvent::Kind::click, TrayButton::left, false};
        case WM_LBUTTONUP: return {TrayIconEvent::Kind::click, TrayButton::left, true};
        case WM_RBUTTONDOWN: return {TrayIconEvent::Kind::click, TrayButton::right, false};
        case WM_RBUTTONUP: return {TrayIconEvent::Kind::click, TrayButton::right, true};
        case WM_MBUTTONDOWN: return {TrayIconEvent::Kind::click, TrayButton::middle, false};
        case WM_MBUTTONUP: return {TrayIconEvent::Kind::click, TrayButton::middle, true};
        case WM_LBUTTONDBLCLK: return {TrayIconEvent::Kind::double_click, TrayButton::left, false};
        case WM_RBUTTONDBLCLK: return {TrayIconEvent::Kind::double_click, TrayButton::right, false};
        case WM_MBUTTONDBLCLK: return {TrayIconEvent::Kind::double_click, TrayButton::middle, false};
        case WM_MOUSEMOVE: return {TrayIconEvent::Kind::move, TrayButton::left, false};
        default: is_event = false; return {};
    }
}

}  // namespace

// Each side must be 1 to 1024 pixels, with 4 bytes per pixel; 16 x 16 needs 1024 bytes. Gives the
// reason as text, or nullopt when the picture is usable.
std::optional<std::string> picture_problem(const Picture& picture) {
    if (picture.width == 0 || picture.height == 0 || picture.width > 1024 || picture.height > 1024) {
        return "a picture of " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
               " pixels cannot be an icon";
    }
    const std::size_t expected = std::size_t{picture.width} * picture.height * 4;
    if (picture.pixels.size() != expected) {
        return "a picture of " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
               " pixels needs " + std::to_string(expected) + " bytes, not " + std::to_string(picture.pixels.size());
    }
    return std::nullopt;
}

// Gives nullptr for an unusable picture or a failed GDI call. Otherwise the caller owns the icon
// and destroys it with DestroyIcon.
HICON icon_from_picture(const Picture& picture) {
    if (picture_problem(picture)) return nullptr;
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof(header);
    header.bV5Width = static_cast<LONG>(picture.width);
    header.bV5Height = -static_cast<LONG>(picture.height);  // rows from the top
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    // With these masks the section is 32-bit with alpha, its bytes in memory ordered blue, green,
    // red, alpha.
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;

    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour =
        CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (screen) ReleaseDC(nullptr, screen);
    if (!colour || !bits) {
        if (colour) DeleteObject(colour);
        return nullptr;
    }
    auto* out = static_cast<std::uint8_t*>(bits);
    const std::uint8_t* in = picture.pixels.data();
    // The picture's bytes are taken as red, green, blue, alpha, and the first and third are
    // swapped. (255, 0, 0, 128) is stored as 0, 0, 255, 128, with alpha copied unchanged.
    for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
        out[i] = in[i + 2];
        out[i + 1] = in[i + 1];
        out[i + 2] = in[i];
        out[i + 3] = in[i + 3];
    }
    HBITMAP mask = CreateBitmap(static_cast<int>(picture.width), static_cast<int>(picture.height), 1, 1, nullptr);
    HICON icon = nullptr;
    if (mask) {
        ICONINFO info{};
        info.fIcon = TRUE;
        info.hbmColor = colour;
        info.hbmMask = mask;
        icon = CreateIconIndirect(&info);
        DeleteObject(mask);
    }
    // CreateIconIndirect copies the bitmaps, so both are deleted whether or not the icon was made.
    DeleteObject(colour);
    return icon;
}

// An empty notify falls back to Shell_NotifyIconW; any other function can take the shell's place.
Win32Tray::Win32Tray(std::function<void(std::string_view)> log, TrayNotify notify)
    : log_(std::move(log)), notify_(notify ? std::move(notify) : TrayNotify(Shell_NotifyIconW)) {}

// Only the icon handle is freed here; the taskbar entry is left to remove_from_taskbar.
Win32Tray::~Win32Tray() {
    if (icon_) DestroyIcon(icon_);
}

bool Win32Tray::has(std::string_view id) {
    std::lock_guard lock(mutex_);
    return spec_ && spec_->id == id;
}

bool Win32Tray::set_spec(TrayIconSpec spec) {
    std::lock_guard lock(mutex_);
    // Only the first spec is taken; later ones return false and change nothing.
    if (spec_) return false;
    // The spec's picture becomes pending, to be built at the next add_to_taskbar.
    new_picture_ = spec.picture;
    spec_ = std::move(spec);
    return true;
}

bool Win32Tray::set_picture(std::string_view id, const Picture& picture) {
    std::lock_guard lock(mutex_);
    // Accepted only for the current spec's id. It replaces any pending picture, which shows at the
    // next refresh_picture.
    if (!spec_ || spec_->id != id) return false;
    new_picture_ = picture;
    return true;
}

NOTIFYICONDATAW Win32Tray::icon_data(HWND owner) const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = owner;
    data.uID = TRAY_ICON_UID;
    data.uFlags = NIF_MESSAGE | NIF_ICON;  // no tooltip
    data.uCallbackMessage = TRAY_CALLBACK_MESSAGE;
    data.hIcon = icon_;
    return data;
}

// Builds the icon of the latest picture; false when there is none to build
// or Windows refused it (the old icon stays then).
bool Win32Tray::replace_icon_with_latest() {
    std::optional<Picture> picture;
    {
        std::lock_guard lock(mutex_);
        // The picture is taken out under the lock and built outside it, so GDI work never holds
        // the lock. A picture set meanwhile waits for the next call.
        picture = std::exchange(new_picture_, std::nullopt);
    }
    if (!picture) return false;
    HICON icon = icon_from_picture(*picture);
    if (!icon) {
        log_(last_error_text("Creating the tray icon's picture"));
        return false;
    }
    if (icon_) DestroyIcon(icon_);
    icon_ = icon;
    return true;
}

void Win32Tray::add_to_taskbar(HWND owner) {
    {
        std::lock_guard lock(mutex_);
        // Nothing is shown until a spec has been set.
        if (!spec_) return;
    }
    // The owner is kept for the later modify and delete calls, which use the same window and id.
    owner_ = owner;
    replace_icon_with_latest();
    NOTIFYICONDATAW data = icon_data(owner);
    // After an Explorer restart the old entry is gone; a stale one is harmless to delete.
    if (on_taskbar_) notify_(NIM_DELETE, &data);
    // On failure on_taskbar_ stays false, so refresh_picture and remove_from_taskbar do nothing
    // until the next add.
    on_taskbar_ = notify_(NIM_ADD, &data) != FALSE;
    if (!on_taskbar_) log_("Adding the tray icon failed; it comes back when the taskbar restarts");
}

void Win32Tray::refresh_picture() {
    // Off the taskbar the pending picture is still built into icon_, and the next add shows it.
    if (!replace_icon_with_latest() || !on_taskbar_) return;
    NOTIFYICONDATAW data = icon_data(owner_);
    // NIF_ICON alone changes only the picture, leaving the callback message as it was.
    data.uFlags = NIF_ICON;
    if (!notify_(NIM_MODIFY, &data)) log_("Changing the tray icon's picture failed");
}

void Win32Tray::remove_from_taskbar() {
    if (!on_taskbar_) return;
    NOTIFYICONDATAW data = icon_data(owner_);
    // The result is not checked; the entry counts as gone either way.
    notify_(NIM_DELETE, &data);
    on_taskbar_ = false;
}

void Win32Tray::on_mouse(HWND owner, LPARAM lparam) {
    bool is_event = false;
    // Only the low word of lparam is read as the mouse message.
    const UINT mouse_message = LOWORD(lparam);
    const TrayIconEvent event = event_of(mouse_message, is_event);
    if (!is_event) return;
    std::function<void(const TrayIconEvent&)> handler;
    {
        std::lock_guard lock(mutex_);
        // The handler is copied under the lock and called outside it, so it can call back into
        // this tray.
        if (spec_) handler = spec_->on_icon_event;
    }
    if (handler) handler(event);
    // The menu opens on a left or right release, after the handler has seen the event.
    if (mouse_message == WM_LBUTTONUP || mouse_message == WM_RBUTTONUP) open_menu(owner);
}

void Win32Tray::open_menu(HWND owner) {
    std::vector<TrayMenuItem> items;
    std::function<void(std::string_view)> on_item;
    {
        std::lock_guard lock(mutex_);
        if (!spec_) return;
        // The menu is built from a copy, so a spec change while it is open does not touch it.
        items = spec_->menu;
        on_item = spec_->on_menu_item;
    }
    if (items.empty()) return;
    HMENU menu = CreatePopupMenu();
    if (!menu) {
        log_(last_error_text("Creating the tray menu"));
        return;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const UINT flags = MF_STRING | (items[i].enabled ? MF_ENABLED : MF_GRAYED);
        // Each item's command is its index plus 100: the third item is 102.
        AppendMenuW(menu, flags, FIRST_MENU_COMMAND + i, to_wide(items[i].text).c_str());
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    // Without the foreground the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(owner);
    const UINT command = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, owner, nullptr));
    // Wakes the owner's message queue once the menu has closed.
    PostMessageW(owner, WM_NULL, 0, 0);
    DestroyMenu(menu);
    // TrackPopupMenu gives 0 when the menu is dismissed, which falls below 100 and selects
    // nothing. The item's id is reported, not its text.
    if (command < FIRST_MENU_COMMAND || command >= FIRST_MENU_COMMAND + items.size()) return;
    if (on_item) on_item(items[command - FIRST_MENU_COMMAND].id);
}

}  // namespace quillon
