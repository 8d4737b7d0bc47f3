// The on-screen display: the small click-through window "osd" that flashes
// the new mode. This side places and shows it and sends it "show-osd"; the
// page inside shows the pill and hides the window again.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/desktop_app.h"
#include "app/app_handle.h"
#include "app_config/app_config.h"

namespace quillon {

// Geometry in logical pixels, each multiplied by the monitor's scale; the
// window's size is the one it is declared with.
inline constexpr double OSD_WIDTH = OSD_WINDOW_CONFIG.size.width;
inline constexpr double OSD_HEIGHT = OSD_WINDOW_CONFIG.size.height;
inline constexpr double OSD_SIDE_MARGIN = 30;
inline constexpr double OSD_TOP_MARGIN = 40;
inline constexpr double OSD_BOTTOM_MARGIN = 80;

// Where the window goes for an osdPosition value ("center", "top-center",
// "top-right", "bottom-right"; every other text is the bottom centre).
ScreenPoint osd_position(const Monitor& monitor, std::string_view position);

// Places and shows the window without taking the focus and emits "show-osd";
// does nothing at all when the position is "disabled".
void show_osd(AppHandle handle, bool vietnamese, std::string_view position);

}  // namespace quillon
