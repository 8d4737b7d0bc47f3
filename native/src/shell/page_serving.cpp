/*
 * Returns a ServePages function that builds the application context and starts a page host on it
 * with the shell's handlers. If the fixed port fails and the fallback is allowed, it retries once
 * on port 0. The context and the host are kept in one shared object, returned as `keep`, so both
 * live as long as the caller holds it.
 */
#include "shell/page_serving.h"

#include <utility>

#include "app_config/app_config.h"

namespace quillon {

namespace {

// The context and the host that serves it, kept together for the life of
// the program.
struct ServedApp {
    AppConfig context;
    std::shared_ptr<PageHost> host;
};

}  // namespace

ServePages serve_app_pages(PageServing serving) {
    return [serving = std::move(serving)](PageHostHandlers handlers) -> ServedPages {
        auto served = std::make_shared<ServedApp>();
        served->context = build_app_context();
        // The handlers are copied here, not moved, because the retry below still needs them.
        Result<std::unique_ptr<PageHost>> start = start_page_host(served->context, serving.options, handlers);
        if (!start.ok() && serving.any_port_when_taken && serving.options.port != 0) {
            PageHostOptions any_port = serving.options;
            any_port.port = 0;
            start = start_page_host(served->context, any_port, std::move(handlers));
        }
        if (!start.ok()) return ServedPages{nullptr, nullptr, start.error};
        served->host = std::move(*start.value);
        // The `served` callback runs before returning, so events are sent on and pages opened only
        // once the host is started.
        if (serving.served) serving.served(served->host);
        return ServedPages{served, served->host.get(), {}};
    };
}

}  // namespace quillon
