// The program's static configuration: its identity, the two windows and their
// pages, the default window icon, the page assets compiled into the program,
// the page bridge script and which of the host's own page operations each
// window's page may use. Built once at start-up; nothing in it changes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app_config/bridge_token.h"

namespace quillon {

// The two windows' labels: the settings window and the on-screen display.
inline constexpr std::string_view MAIN_WINDOW_LABEL = "main";
inline constexpr std::string_view OSD_WINDOW_LABEL = "osd";

struct AppIdentity {
    std::string_view identifier;  // reverse-domain form
    std::string_view product_name;
    std::string_view version;  // the text that get_version replies
};

struct LogicalSize {
    double width = 0;
    double height = 0;
};

struct LogicalPosition {
    double x = 0;
    double y = 0;
};

// One window as declared; a setting not named here is off or not set.
struct WindowConfig {
    std::string_view label;
    std::string_view page;  // request path without the leading slash
    std::string_view title;
    LogicalSize size;              // logical (device-independent) pixels
    bool created_at_ready = true;  // created when the application becomes ready
    bool visible = false;          // when created
    bool centered = false;         // when created
    bool focused = false;          // when created
    bool focusable = true;
    bool decorations = true;  // title bar and frame
    bool shadow = true;
    bool transparent = false;  // window and page background
    bool always_on_top = false;
    bool shown_in_taskbar = true;
    bool resizable = false;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool maximized = false;         // when created
    bool fullscreen = false;        // when created
    bool private_browsing = false;  // web storage discarded at exit
    std::optional<LogicalPosition> position = std::nullopt;
    std::optional<LogicalSize> min_size = std::nullopt;
    std::optional<LogicalSize> max_size = std::nullopt;
};

// The two windows. What the desktop shows (sizes, titles, which window stays
// on top) is read from here by the desktops and the display's placement.
inline constexpr WindowConfig MAIN_WINDOW_CONFIG{
    .label = MAIN_WINDOW_LABEL,
    .page = "index.html",
    .title = "Quillon",
    .size = {780, 520},
    .centered = true,
    .focused = true,
};

inline constexpr WindowConfig OSD_WINDOW_CONFIG{
    .label = OSD_WINDOW_LABEL,
    .page = "osd.html",
    .title = "Quillon OSD",
    .size = {230, 60},
    .decorations = false,
    .shadow = false,
    .transparent = true,
    .always_on_top = true,
    .shown_in_taskbar = false,
};

// A page asset: its exact request path and its bytes compressed with Brotli.
struct EmbeddedAsset {
    std::string_view path;
    std::span<const std::uint8_t> brotli;
};

// The host's own page operations a window's page may use. Operation names:
// "listen", "unlisten" (events), "theme" (the colour theme the page keeps)
// and "window.<name>" (the page's own window, for example "window.hide").
struct PagePermissions {
    std::string_view label;
    std::span<const std::string_view> operations;
};

inline constexpr int DEFAULT_WINDOW_ICON_SIDE = 16;
inline constexpr std::size_t DEFAULT_WINDOW_ICON_BYTES = 16 * 16 * 4;

// Compiled in at build time: the five pages' files and the program's icon
// file (the pages' favicon, which Edge shows on the settings window), and the
// 16×16 image of that icon as RGBA, rows from the top.
extern const std::array<EmbeddedAsset, 6> EMBEDDED_ASSETS;
extern const std::array<std::uint8_t, DEFAULT_WINDOW_ICON_BYTES> DEFAULT_WINDOW_ICON;

struct AppConfig {
    AppIdentity identity;
    std::array<WindowConfig, 2> windows;  // "main", then "osd"
    std::span<const std::uint8_t> default_window_icon;
    std::span<const EmbeddedAsset> assets;
    std::span<const PagePermissions> permissions;
    // Installed into every page before the page's own scripts. Carries
    // NATIVE_BRIDGE_WINDOW_TOKEN, which the host replaces with the secret
    // that names the page's window.
    std::string_view bridge_script;
};

AppConfig build_app_context(std::span<const EmbeddedAsset> assets = EMBEDDED_ASSETS);

const WindowConfig* find_window(const AppConfig& context, std::string_view label);
const EmbeddedAsset* find_asset(const AppConfig& context, std::string_view path);
bool is_operation_granted(const AppConfig& context, std::string_view label, std::string_view operation);
// The error text of a refused page operation; it names the operation.
std::string refusal_text(std::string_view label, std::string_view operation);

}  // namespace quillon
