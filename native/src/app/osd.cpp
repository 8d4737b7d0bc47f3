#include "app/osd.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/debug_log.h"

namespace quillon {

namespace {

// A logical length in physical pixels: scaled, kept within 32 bits, truncated.
// A scale that gives no number counts as 0: converting NaN is undefined.
std::uint32_t scaled(double logical, double scale) {
    const double physical = logical * scale;
    if (!(physical > 0.0)) return 0;
    return static_cast<std::uint32_t>(std::min(physical, 4294967295.0));
}

std::uint32_t minus_or_zero(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; }

}  // namespace

ScreenPoint osd_position(const Monitor& monitor, std::string_view position) {
    const std::uint32_t width = scaled(OSD_WIDTH, monitor.scale);
    const std::uint32_t height = scaled(OSD_HEIGHT, monitor.scale);
    const std::uint32_t side = scaled(OSD_SIDE_MARGIN, monitor.scale);
    const std::uint32_t top = scaled(OSD_TOP_MARGIN, monitor.scale);
    const std::uint32_t bottom = scaled(OSD_BOTTOM_MARGIN, monitor.scale);
    // The room left around the window on each axis.
    const std::uint32_t free_x = minus_or_zero(monitor.width, width);
    const std::uint32_t free_y = minus_or_zero(monitor.height, height);

    if (position == "center") return {free_x / 2, free_y / 2};
    if (position == "top-center") return {free_x / 2, top};
    if (position == "top-right") return {minus_or_zero(free_x, side), top};
    if (position == "bottom-right") return {minus_or_zero(free_x, side), minus_or_zero(free_y, bottom)};
    return {free_x / 2, minus_or_zero(free_y, bottom)};
}

void show_osd(AppHandle handle, bool vietnamese, std::string_view position) {
    if (position == "disabled") return;
    DesktopApp& app = *handle.app;
    if (!app.has_window(OSD_WINDOW_LABEL)) {
        debug_log("Could NOT find OSD window!");
        return;
    }
    // Failures of the window operations leave the display where and as it is;
    // the event still goes out.
    app.set_ignore_mouse(OSD_WINDOW_LABEL, true);
    if (const std::optional<Monitor> monitor = app.primary_monitor()) {
        app.move_window(OSD_WINDOW_LABEL, osd_position(*monitor, position));
    }
    app.show_without_activating(OSD_WINDOW_LABEL);
    const Outcome emitted = app.emit_to_all("show-osd", vietnamese ? "true" : "false");
    debug_log("app.emit show-osd result: " + (emitted.ok() ? std::string("sent") : emitted.error));
}

}  // namespace quillon
