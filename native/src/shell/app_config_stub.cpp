#include "app_config/app_context.h"
namespace quillon {
const std::array<std::uint8_t, DEFAULT_WINDOW_ICON_BYTES> DEFAULT_WINDOW_ICON{};
}
#include "page_host/page_host.h"
namespace quillon {
std::string PageHost::launch_url(std::string_view) const { return {}; }
}
