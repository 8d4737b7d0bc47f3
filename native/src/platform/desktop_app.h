// Desktop framework port: the few operations of the desktop web-view
// application framework that the keyboard side uses to show the mode (the
// tray picture, the on-screen-display window, events to the pages) and to run
// short UI tasks on the framework's worker threads. Every operation may be
// called from any thread. The real implementation comes with the application
// shell; tests use StandinDesktopApp (testing/standin/desktop_app.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace quillon {

// 8-bit RGBA pixels, four bytes a pixel in the order R, G, B, A, rows from
// top to bottom.
struct Picture {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    bool operator==(const Picture&) const = default;
};

// The primary monitor: its size in physical pixels and its scale factor.
struct Monitor {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double scale = 1.0;
};

// A position in physical pixels from the primary monitor's top-left corner.
struct ScreenPoint {
    std::uint32_t x = 0;
    std::uint32_t y = 0;

    bool operator==(const ScreenPoint&) const = default;
};

class DesktopApp {
public:
    virtual ~DesktopApp() = default;

    // Tray icons by id.
    virtual bool has_tray_icon(std::string_view id) = 0;
    virtual Outcome set_tray_icon_picture(std::string_view id, const Picture& picture) = 0;

    // Windows by label.
    virtual bool has_window(std::string_view label) = 0;
    virtual Outcome set_ignore_mouse(std::string_view label, bool ignore) = 0;
    virtual Outcome move_window(std::string_view label, ScreenPoint position) = 0;
    // Shows the window without taking the focus from the foreground window.
    virtual Outcome show_without_activating(std::string_view label) = 0;

    // None when there is no primary monitor or the query failed.
    virtual std::optional<Monitor> primary_monitor() = 0;

    // Sends an event with a JSON payload to every window.
    virtual Outcome emit_to_all(std::string_view event, std::string_view json_payload) = 0;

    // Runs the task once on a worker thread; nobody waits for it.
    virtual Outcome start_task(std::function<void()> task) = 0;
};

}  // namespace quillon
