/*
 * Builds the page host's state and wires it to the HTTP server. start_page_host creates the State
 * and gives the server check and route callbacks that reach the state through a raw pointer. It
 * then records the port the server actually bound and wraps everything in a PageHost. Every
 * request reads the window tokens, sessions, hand-off and fan-out held in that State. Stopping
 * closes the hand-off and the fan-out before the server, which is the order the server requires.
 */
#include "page_host/page_host.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>

#include "page_host/event_fanout.h"
#include "page_host/http_server.h"
#include "page_host/page_assets.h"
#include "page_host/request_checks.h"
#include "page_host/routes.h"
#include "page_host/ui_handoff.h"

namespace quillon {

struct PageHost::State {
    const AppConfig context;
    const PageHostOptions options;
    const PageHostHandlers handlers;
    const std::vector<PageFile> files;
    // One random token for each configured window, made once at construction; a repeated label
    // keeps the first token, since emplace does not overwrite.
    std::map<std::string, std::string, std::less<>> window_tokens;  // label -> token
    SessionBook sessions;
    UiHandoff handoff;
    EventFanout events;
    std::unique_ptr<HttpServer> server;
    std::atomic<std::uint16_t> port{0};  // read by the server's thread

    State(const AppConfig& c, PageHostOptions o, PageHostHandlers h)
        : context(c),
          options(std::move(o)),
          handlers(std::move(h)),
          files(prepare_page_files(context)),
          handoff(handlers.post_to_ui, options.ui_reply_bound, handlers.waiting_on_user),
          events(options.stream_heartbeat) {
        for (const auto& window : context.windows) window_tokens.emplace(window.label, random_token());
    }

    RouteTables tables() {
        return RouteTables{context, files, handlers, sessions, events, window_tokens, options.way_back};
    }

    // This is the order HttpServer::stop needs: waiting calls get the closing text and the streams
    // end before the port and its connections close.
    void stop() {
        handoff.close("The program is closing");
        events.close();
        if (server) server->stop();
    }
};

PageHost::PageHost(std::shared_ptr<State> state) : state_(std::move(state)) {}

PageHost::~PageHost() { stop(); }

// An unknown label gets no secret. A known label gets a new one-time secret added on every call,
// and each secret can be spent once through the launch path.
std::string PageHost::launch_url(std::string_view window_label) const {
    if (!find_window(state_->context, window_label)) return {};
    return "http://127.0.0.1:" + std::to_string(port()) + std::string(LAUNCH_PATH) +
           "?secret=" + state_->sessions.add_launch_secret(window_label);
}

void PageHost::emit_to_all(std::string_view event, std::string_view json_payload) {
    state_->events.emit(event, json_payload);
}

std::uint16_t PageHost::port() const { return state_->port; }

std::size_t PageHost::event_stream_count() const { return state_->events.count(); }

bool PageHost::is_listening(std::string_view window_label, std::string_view event) const {
    return state_->events.is_listening(window_label, event);
}

void PageHost::stop() { state_->stop(); }

Result<std::unique_ptr<PageHost>> start_page_host(const AppConfig& context, PageHostOptions options,
                                                  PageHostHandlers handlers) {
    // Read here, before options is moved into the state.
    const auto port = options.port;
    auto state = std::make_shared<PageHost::State>(context, std::move(options), std::move(handlers));
    HttpLimits limits;
    limits.max_body_bytes = state->options.max_body_bytes;
    limits.head_deadline = state->options.head_deadline;
    // The total for bodies read at once stays at least twice the per-request cap. A 16 MiB cap
    // keeps the 32 MiB default, while a 40 MiB cap raises it to 80 MiB.
    limits.all_bodies_bytes = std::max(limits.all_bodies_bytes, 2 * limits.max_body_bytes);
    HttpRoutes routes;
    // The server's thread ends in stop(), before the state can go.
    auto* raw = state.get();
    routes.check = [raw](const RequestHead& head) {
        return refuse_request(
            head, TrustFacts{raw->port.load(), raw->options.control_secret, &raw->sessions, raw->options.way_back});
    };
    routes.route = [raw](const RequestHead& head, std::string_view body) {
        return route_request(head, body, raw->tables());
    };
    routes.handoff = &state->handoff;
    routes.events = &state->events;
    auto started = start_http_server(port, limits, std::move(routes));
    // On failure the state, with its tokens and sessions, is destroyed here and no host is made.
    if (!started.ok()) return Result<std::unique_ptr<PageHost>>::failure(std::move(started.error));
    // The bound port comes from the server, since options.port may be 0. Until this store, the
    // host check compares requests against port 0.
    state->port = (*started.value)->port();
    state->server = std::move(*started.value);
    return Result<std::unique_ptr<PageHost>>::success(std::make_unique<PageHost>(std::move(state)));
}

}  // namespace quillon
