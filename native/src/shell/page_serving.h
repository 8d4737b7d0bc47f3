// Serving the application's pages: the application context built from the
// embedded assets, the page host started on it with the shell's handlers, and
// the desktop's events sent on to the pages.
#pragma once

#include <functional>

#include "page_host/page_host.h"
#include "shell/startup.h"

namespace quillon {

struct PageServing {
    PageHostOptions options;
    // When the fixed port is taken, any free port serves instead (the pages
    // then lose what they keep in their local storage, but the program runs).
    bool any_port_when_taken = true;
    // Called once the host runs, before the UI loop starts: sends the
    // desktop's events to `host` and opens the pages.
    std::function<void(const std::shared_ptr<PageHost>& host)> served;
};

ServePages serve_app_pages(PageServing serving);

}  // namespace quillon
