/*
 * Empty definitions for the application's configuration: a zero-filled window icon and asset
 * table, an empty context and launch address, and a page-host start that returns no host together
 * with its reason text.
 */
#include "app_config/app_context.h"
namespace quillon {
const std::array<std::uint8_t, DEFAULT_WINDOW_ICON_BYTES> DEFAULT_WINDOW_ICON{};
}
#include "page_host/page_host.h"
namespace quillon {
std::string PageHost::launch_url(std::string_view) const { return {}; }
}
namespace quillon {
AppContext build_app_context(std::span<const EmbeddedAsset>) { return {}; }
PageHostStart start_page_host(const AppContext&, PageHostOptions, PageHostHandlers) { return {nullptr, "no page host yet"}; }
const std::array<EmbeddedAsset, 5> EMBEDDED_ASSETS{};
}
namespace quillon {
PageHost::~PageHost() = default;
void PageHost::emit_to_all(std::string_view, std::string_view) {}
}
