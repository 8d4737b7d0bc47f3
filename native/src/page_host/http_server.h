// The HTTP side of the page host, on GNU libmicrohttpd: one event-driven
// thread for every connection, with limits on what any one client can make
// the host hold (the request head, bodies, connections) and no timed wake-up
// while nothing happens. Requests go through the checks and the routes; calls
// for the UI loop and event streams park their connection instead of a
// thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "page_host/event_fanout.h"
#include "page_host/request_checks.h"
#include "page_host/routes.h"
#include "page_host/ui_handoff.h"
#include "platform/result.h"

namespace quillon {

struct HttpLimits {
    std::size_t max_body_bytes = 16 << 20;
    // A body over the cap but under this, on a request that passed the
    // checks, is read and dropped before the refusal goes out.
    std::size_t max_discarded_body_bytes = 64 << 20;
    // The same for the body of a request refused by the checks.
    std::size_t max_refused_body_bytes = 1 << 20;
    // All bodies being read at one time, on every connection together.
    std::size_t all_bodies_bytes = 32 << 20;
    // Connections open at one time; one more is closed as soon as it is
    // accepted, rather than left waiting for a free place.
    unsigned max_connections = 128;
    // The request line and headers of one request must fit in this.
    std::size_t connection_memory = 32 << 10;
    // A query with more parameters is refused (the library keeps a record of
    // each in the connection's memory).
    std::size_t max_query_parameters = 64;
    // A connection must send a whole request head within this of opening, or
    // of its previous answer, however it trickles; a refused request's body
    // too. Requests that passed the checks, and event streams, are not bound
    // by it.
    std::chrono::milliseconds head_deadline = std::chrono::seconds(5);
    // A connection that sends nothing for this long is closed.
    unsigned idle_timeout_seconds = 30;
};

struct HttpRoutes {
    std::function<std::optional<Refusal>(const RequestHead&)> check;
    std::function<RouteOutcome(const RequestHead&, std::string_view body)> route;
    UiHandoff* handoff = nullptr;
    EventFanout* events = nullptr;
};

class HttpServer {
public:
    struct State;
    explicit HttpServer(std::unique_ptr<State> state);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    std::uint16_t port() const;
    // Closes the port and every connection. The hand-off and the fan-out must
    // be closed first, so that no connection stays parked.
    void stop();

private:
    std::unique_ptr<State> state_;
};

// Listens on 127.0.0.1 only; port 0 takes any free port. The server, or why
// it could not start.
Result<std::unique_ptr<HttpServer>> start_http_server(std::uint16_t port, HttpLimits limits, HttpRoutes routes);

// "16 MiB", "4096 bytes": the size as the texts of the host name it.
std::string size_text(std::size_t bytes);

}  // namespace quillon
