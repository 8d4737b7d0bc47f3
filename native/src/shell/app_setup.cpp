/*
 * Sets up the desktop side once at start and answers what the user does in the tray and at the
 * windows' close boxes. setup_app publishes the handle, shows the main window unless started in
 * the background, then adds the tray icon, whose callbacks route into the two tray handlers below.
 * Those callbacks copy DesktopPorts, which holds references, so the desktop object must outlive
 * the tray icon. Close requests become hides in on_window_event, and close_as_requested runs a
 * close box through that same handler.
 */
#include "shell/app_setup.h"

#include <algorithm>

#include "app_config/app_config.h"
#include "hook/keyboard_side.h"
#include "app/tray_icon.h"
#include "app/osd.h"
#include "app/app_handle.h"

namespace quillon {

namespace {

// Failures of the window operations are ignored here: the program goes on
// with a window that did not move.
void show_and_focus(DesktopPorts desktop, std::string_view label) {
    if (!desktop.app.has_window(label)) return;
    (void)desktop.shell.show_window(label);
    (void)desktop.shell.focus_window(label);
}

void ready_osd(DesktopPorts desktop) {
    // The display is set to ignore the mouse and starts hidden; without its window, nothing is
    // done.
    if (!desktop.app.has_window(OSD_WINDOW_LABEL)) return;
    (void)desktop.app.set_ignore_mouse(OSD_WINDOW_LABEL, true);
    (void)desktop.shell.hide_window(OSD_WINDOW_LABEL);
}

std::vector<TrayMenuItem> tray_menu() {
    return {
        TrayMenuItem{std::string(TRAY_ITEM_SHOW), std::string(TRAY_TEXT_SHOW), true},
        TrayMenuItem{std::string(TRAY_ITEM_QUIT), std::string(TRAY_TEXT_QUIT), true},
    };
}

}  // namespace

Picture default_window_picture() {
    return Picture{std::vector<std::uint8_t>(DEFAULT_WINDOW_ICON.begin(), DEFAULT_WINDOW_ICON.end()),
                   DEFAULT_WINDOW_ICON_SIDE, DEFAULT_WINDOW_ICON_SIDE};
}

bool started_in_background(const std::vector<std::string>& arguments) {
    // Each argument must match exactly as a whole, so "--background=1" or "--Background" leaves
    // the window shown.
    return std::ranges::find(arguments, BACKGROUND_SWITCH) != arguments.end();
}

Outcome setup_app(DesktopPorts desktop, bool vietnamese) {
    const AppHandle handle{&desktop.app};
    set_app_handle(handle);
    if (!started_in_background(desktop.shell.arguments())) show_and_focus(desktop, MAIN_WINDOW_LABEL);

    TrayIconSpec tray;
    tray.id = std::string(TRAY_ICON_ID);
    tray.picture = default_window_picture();
    tray.menu = tray_menu();
    tray.on_menu_item = [desktop](std::string_view item_id) { on_tray_menu_event(desktop, item_id); };
    tray.on_icon_event = [desktop](const TrayIconEvent& event) { on_tray_icon_event(desktop, event); };
    Outcome added = desktop.shell.add_tray_icon(std::move(tray));
    // Returning here skips the icon refresh and the display's readying, though the main window may
    // already be shown.
    if (!added.ok()) return added;

    // Runs only once the icon exists, since the add above must succeed first.
    refresh_tray_icon(handle, vietnamese);
    ready_osd(desktop);
    return Outcome::success();
}

void on_tray_menu_event(DesktopPorts desktop, std::string_view item_id) {
    // Exit code 0: quitting from the menu counts as a normal end.
    if (item_id == TRAY_ITEM_QUIT) {
        desktop.shell.exit(0);
    } else if (item_id == TRAY_ITEM_SHOW) {
        show_and_focus(desktop, MAIN_WINDOW_LABEL);
    }
}

void on_tray_icon_event(DesktopPorts desktop, const TrayIconEvent& event) {
    // Only the release of a left click shows the window, so the press of that same click does
    // nothing.
    if (event.kind == TrayIconEvent::Kind::click && event.button == TrayButton::left && event.released) {
        show_and_focus(desktop, MAIN_WINDOW_LABEL);
    }
}

CloseAnswer on_window_event(DesktopPorts desktop, const WindowEvent& event) {
    // Every other kind of event is allowed unchanged.
    if (event.kind != WindowEvent::Kind::close_requested) return CloseAnswer::allow;
    (void)desktop.shell.hide_window(event.label);
    return CloseAnswer::prevent;
}

Outcome close_as_requested(DesktopPorts desktop, std::string_view label) {
    const WindowEvent event{std::string(label), WindowEvent::Kind::close_requested};
    // With the handler above, every close request is prevented, so the window is only hidden and
    // close_window is not reached.
    if (on_window_event(desktop, event) == CloseAnswer::prevent) return Outcome::success();
    return desktop.shell.close_window(label);
}

}  // namespace quillon
