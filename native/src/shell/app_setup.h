// The application's set-up step and the handlers of what the user does
// outside the pages: the tray menu, the tray icon and the windows' close
// boxes. All of them run on the UI loop, one at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop_shell.h"
#include "hook/keyboard_side.h"
#include "app/app_handle.h"
#include "app_config/app_config.h"

namespace quillon {

inline constexpr std::string_view TRAY_ITEM_SHOW = "show";
inline constexpr std::string_view TRAY_ITEM_QUIT = "quit";
inline constexpr std::string_view TRAY_TEXT_SHOW = "Cấu hình";
inline constexpr std::string_view TRAY_TEXT_QUIT = "Thoát";
// Given by the autostart entry: start hidden in the tray.
inline constexpr std::string_view BACKGROUND_SWITCH = "--background";

// The one desktop object, seen as both of its ports.
struct DesktopPorts {
    DesktopApp& app;
    DesktopShell& shell;
};

// Whether the settings window stays hidden at start: any argument that is
// exactly "--background".
bool started_in_background(const std::vector<std::string>& arguments);

// Publishes the application handle, shows the settings window (unless
// started in the background), adds the tray icon with its menu and the
// picture of `vietnamese`, and readies the on-screen display. A failure to
// add the tray icon is returned; every window failure is ignored.
Outcome setup_app(DesktopPorts desktop, bool vietnamese);

void on_tray_menu_event(DesktopPorts desktop, std::string_view item_id);
void on_tray_icon_event(DesktopPorts desktop, const TrayIconEvent& event);
// Every close request becomes a hide, so a window and its page live on.
CloseAnswer on_window_event(DesktopPorts desktop, const WindowEvent& event);
// What a window's close box does: the window-event handler decides, and the
// window closes only when it allows it.
Outcome close_as_requested(DesktopPorts desktop, std::string_view label);

// The picture the tray icon starts with: the program's default window icon.
Picture default_window_picture();

}  // namespace quillon
