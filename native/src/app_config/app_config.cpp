#include "app_config/app_config.h"

#include <algorithm>

#include "app_config/native_bridge.h"
#include "app_config/version.h"

namespace quillon {
namespace {

// Only what the pages use: events for both, the theme that both read from
// the settings page's storage (the desktop draws the display in it), and the
// one own-window operation each page needs (the display hides itself after
// its fade, the settings page's exit button closes its window, which the
// shell turns into hiding).
constexpr std::string_view MAIN_OPERATIONS[] = {"listen", "unlisten", "theme", "window.close"};
constexpr std::string_view OSD_OPERATIONS[] = {"listen", "unlisten", "theme", "window.hide"};
constexpr PagePermissions PERMISSIONS[] = {
    {MAIN_WINDOW_LABEL, MAIN_OPERATIONS},
    {OSD_WINDOW_LABEL, OSD_OPERATIONS},
};

}  // namespace

AppConfig build_app_context(std::span<const EmbeddedAsset> assets) {
    return AppConfig{
        .identity = {"com.quillon.app", "Quillon", QUILLON_VERSION_TEXT},
        .windows = {MAIN_WINDOW_CONFIG, OSD_WINDOW_CONFIG},
        .default_window_icon = DEFAULT_WINDOW_ICON,
        .assets = assets,
        .permissions = PERMISSIONS,
        .bridge_script = native_bridge_script(),
    };
}

const WindowConfig* find_window(const AppConfig& context, std::string_view label) {
    const auto found = std::ranges::find(context.windows, label, &WindowConfig::label);
    return found == context.windows.end() ? nullptr : &*found;
}

const EmbeddedAsset* find_asset(const AppConfig& context, std::string_view path) {
    const auto found = std::ranges::find(context.assets, path, &EmbeddedAsset::path);
    return found == context.assets.end() ? nullptr : &*found;
}

bool is_operation_granted(const AppConfig& context, std::string_view label, std::string_view operation) {
    const auto grant = std::ranges::find(context.permissions, label, &PagePermissions::label);
    return grant != context.permissions.end() &&
           std::ranges::find(grant->operations, operation) != grant->operations.end();
}

std::string refusal_text(std::string_view label, std::string_view operation) {
    return "The operation " + std::string(operation) + " is not allowed for the window " + std::string(label);
}

}  // namespace quillon
