#include "page_host/http_server.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <microhttpd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "page_host/connection_watch.h"

namespace quillon {
namespace {

const NameValues EVERY_ANSWER_HEADERS = {{"X-Content-Type-Options", "nosniff"},
                                         {"Referrer-Policy", "no-referrer"},
                                         {"Cross-Origin-Resource-Policy", "same-origin"},
                                         {"X-Frame-Options", "DENY"},
                                         {"Cache-Control", "no-store"}};

#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket NO_SOCKET = INVALID_SOCKET;
void close_socket(Socket s) { closesocket(s); }
#else
using Socket = int;
constexpr Socket NO_SOCKET = -1;
void close_socket(Socket s) { ::close(s); }
#endif

// The port is this program's alone: another program must not bind it beside
// us (Windows lets a later bind take a port unless it is exclusive), yet a
// restart must not wait for old connections to time out.
Socket listen_on_loopback(std::uint16_t port, std::uint16_t& bound) {
#ifdef _WIN32
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
    const Socket s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == NO_SOCKET) return NO_SOCKET;
    int yes = 1;
#ifdef _WIN32
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
#else
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 64) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close_socket(s);
        return NO_SOCKET;
    }
    bound = ntohs(address.sin_port);
    return s;
}

// One request from its first line to its answer.
struct Exchange {
    std::string raw_target;
    bool head_read = false;
    RequestHead head;
    std::string body;
    std::size_t reserved = 0;               // of the bodies' budget
    std::optional<Answer> ready;            // set while parked, by the UI loop's reply
    bool discarding = false;                // reading a body over the cap only to answer after it
    std::optional<Refusal> target_refusal;  // the request line itself is refused
};

// The reading end of an event stream; lives as long as its response.
struct StreamFeed {
    HttpServer::State* server;
    MHD_Connection* connection;
    std::shared_ptr<EventStream> stream;
    std::string unsent;
};

}  // namespace

struct HttpServer::State {
    HttpLimits limits;
    HttpRoutes routes;
    MHD_Daemon* daemon = nullptr;
    std::uint16_t port = 0;
    ConnectionWatch watch;
    unsigned open_connections = 0;  // on the server's thread only
    std::mutex budget_mutex;
    std::size_t bodies_reserved = 0;

    bool reserve(std::size_t bytes) {
        std::lock_guard lock(budget_mutex);
        if (bodies_reserved + bytes > limits.all_bodies_bytes) return false;
        bodies_reserved += bytes;
        return true;
    }
    void release(Exchange& exchange) {
        std::lock_guard lock(budget_mutex);
        bodies_reserved -= exchange.reserved;
        exchange.reserved = 0;
    }
};

namespace {

WatchedSocket socket_of(MHD_Connection* connection) {
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    return static_cast<WatchedSocket>(info->connect_fd);
}

// Until its head is in, a connection has the head's deadline, which the
// watch keeps however the client trickles; an idle one also meets the
// library's own timeout of the same length.
void await_head(HttpServer::State& server, MHD_Connection* connection) {
    const auto seconds =
        std::max<long long>(std::chrono::ceil<std::chrono::seconds>(server.limits.head_deadline).count(), 1);
    MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT, static_cast<unsigned>(seconds));
    server.watch.await_head(connection, socket_of(connection),
                            ConnectionWatch::Clock::now() + server.limits.head_deadline);
}

// False when the deadline cut the connection while its head came in.
bool head_accepted(HttpServer::State& server, MHD_Connection* connection) {
    if (!server.watch.head_arrived(connection)) return false;
    MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT, server.limits.idle_timeout_seconds);
    return true;
}

MHD_Result queue_answer(MHD_Connection* connection, const Answer& answer) {
    MHD_Response* response =
        answer.body.empty() && !answer.fixed_body.empty()
            ? MHD_create_response_from_buffer(answer.fixed_body.size(), const_cast<char*>(answer.fixed_body.data()),
                                              MHD_RESPMEM_PERSISTENT)
            : MHD_create_response_from_buffer(answer.body.size(), const_cast<char*>(answer.body.data()),
                                              MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    for (const auto& [name, value] : EVERY_ANSWER_HEADERS)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    if (!answer.content_type.empty()) MHD_add_response_header(response, "Content-Type", answer.content_type.c_str());
    for (const auto& [name, value] : answer.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    if (answer.close) MHD_add_response_header(response, "Connection", "close");
    const auto result = MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
    MHD_destroy_response(response);
    return result;
}

MHD_Result collect_pair(void* into, MHD_ValueKind, const char* key, const char* value) {
    static_cast<NameValues*>(into)->emplace_back(key ? key : "", value ? value : "");
    return MHD_YES;
}

RequestHead read_head(MHD_Connection* connection, const Exchange& exchange, const char* url, const char* method) {
    RequestHead head;
    head.method = method;
    head.path = url;
    const std::string_view target = exchange.raw_target;
    head.plain_path = target.substr(0, target.find('?')).find('%') == std::string_view::npos;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, collect_pair, &head.headers);
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, collect_pair, &head.query);
    return head;
}

// Refuses a body the host will not read, before any of it arrives.
std::optional<Answer> refuse_body(const RequestHead& head, HttpServer::State& server, Exchange& exchange) {
    if (!header_values(head, "Transfer-Encoding").empty())
        return refusal_answer({411, "A request body needs a Content-Length"});
    const auto lengths = header_values(head, "Content-Length");
    if (lengths.empty()) return std::nullopt;
    std::size_t length = 0;
    const std::string text(lengths.front());
    if (lengths.size() != 1 || text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return refusal_answer({400, "The request's Content-Length is not a number"});
    length = std::stoull(text);
    if (length > server.limits.max_body_bytes) {
        auto too_large =
            refusal_answer({413, "The request is larger than the limit of " + size_text(server.limits.max_body_bytes)});
        // A page's own request over the cap (a settings record too large to
        // save) is read to its end and dropped, so that the page surely gets
        // the text; anything larger ends the connection at once.
        if (length > server.limits.max_discarded_body_bytes) return too_large;
        exchange.discarding = true;
        exchange.ready = std::move(too_large);
        return std::nullopt;
    }
    if (!server.reserve(length)) return refusal_answer({503, "The program is busy reading other requests"});
    exchange.reserved = length;
    exchange.body.reserve(length);
    return std::nullopt;
}

ssize_t read_stream(void* cls, std::uint64_t, char* buffer, std::size_t max) {
    auto& feed = *static_cast<StreamFeed*>(cls);
    if (feed.unsent.empty()) {
        auto* connection = feed.connection;
        auto& server = *feed.server;
        // While parked the server's loop does not look at the connection:
        // the watch finds a page that went away and ends its stream, which
        // frees its place at once.
        auto taken = server.routes.events->take(
            *feed.stream,
            [&server, &feed, connection] {
                MHD_suspend_connection(connection);
                server.watch.watch_parked(
                    connection, socket_of(connection),
                    [events = server.routes.events, stream = feed.stream] { events->end(*stream); });
            },
            [watch = &server.watch, connection] {
                watch->unwatch_parked(connection);
                MHD_resume_connection(connection);
            });
        if (taken.ended) return MHD_CONTENT_READER_END_OF_STREAM;
        if (taken.text.empty()) return 0;
        feed.unsent = std::move(taken.text);
    }
    const auto size = std::min(max, feed.unsent.size());
    std::memcpy(buffer, feed.unsent.data(), size);
    feed.unsent.erase(0, size);
    return static_cast<ssize_t>(size);
}

void end_stream(void* cls) {
    auto* feed = static_cast<StreamFeed*>(cls);
    feed->server->routes.events->forget(*feed->stream);
    delete feed;
}

MHD_Result start_stream(MHD_Connection* connection, HttpServer::State& server, std::shared_ptr<EventStream> stream) {
    auto* feed = new StreamFeed{&server, connection, std::move(stream), {}};
    MHD_Response* response =
        MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 16 << 10, read_stream, feed, end_stream);
    if (!response) {
        end_stream(feed);
        return MHD_NO;
    }
    for (const auto& [name, value] : EVERY_ANSWER_HEADERS)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    MHD_add_response_header(response, "Content-Type", "text/event-stream");
    const auto result = MHD_queue_response(connection, 200, response);
    MHD_destroy_response(response);
    return result;
}

MHD_Result hand_to_ui(MHD_Connection* connection, HttpServer::State& server, Exchange& exchange, UiCall call) {
    const int error_status = call.error_status;
    auto refused = server.routes.handoff->start(
        std::move(call.work), [connection] { MHD_suspend_connection(connection); },
        [connection, &exchange, error_status](Result<std::string> reply) {
            exchange.ready = reply_answer(reply, error_status);
            MHD_resume_connection(connection);
        });
    if (refused) return queue_answer(connection, reply_answer(*refused, error_status));
    return MHD_YES;
}

MHD_Result on_request(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                      const char* upload_data, std::size_t* upload_data_size, void** request_cls) {
    auto& server = *static_cast<HttpServer::State*>(cls);
    auto* exchange = static_cast<Exchange*>(*request_cls);
    if (!exchange) *request_cls = exchange = new Exchange;
    if (!exchange->head_read) {
        exchange->head_read = true;
        exchange->head = read_head(connection, *exchange, url, method);
        auto refusal = exchange->target_refusal ? exchange->target_refusal : server.routes.check(exchange->head);
        if (!refusal && !head_accepted(server, connection)) return MHD_NO;
        if (refusal) {
            // A small body is read and dropped first, so that a browser surely
            // reads the refusal (closing on unread data may lose it); a large
            // one ends the connection at once.
            const auto lengths = header_values(exchange->head, "Content-Length");
            const bool small_body = lengths.size() == 1 && lengths.front().size() <= 18 &&
                                    lengths.front().find_first_not_of("0123456789") == std::string_view::npos &&
                                    !lengths.front().empty() &&
                                    std::stoull(std::string(lengths.front())) <= server.limits.max_refused_body_bytes &&
                                    header_values(exchange->head, "Transfer-Encoding").empty();
            if (!small_body) return queue_answer(connection, refusal_answer(*refusal));
            exchange->discarding = true;
            exchange->ready = refusal_answer(*refusal);
            return MHD_YES;
        }
        if (auto refusal = refuse_body(exchange->head, server, *exchange)) return queue_answer(connection, *refusal);
        return MHD_YES;
    }
    if (*upload_data_size != 0 && exchange->discarding) {
        *upload_data_size = 0;
        return MHD_YES;
    }
    if (*upload_data_size != 0) {
        // The server reads no more than the Content-Length that was reserved.
        if (exchange->body.size() + *upload_data_size > exchange->reserved) return MHD_NO;
        exchange->body.append(upload_data, *upload_data_size);
        *upload_data_size = 0;
        return MHD_YES;
    }
    if (exchange->ready) return queue_answer(connection, *std::exchange(exchange->ready, std::nullopt));
    auto outcome = server.routes.route(exchange->head, exchange->body);
    exchange->body = std::string();
    server.release(*exchange);
    if (auto* answer = std::get_if<Answer>(&outcome)) return queue_answer(connection, *answer);
    if (auto* start = std::get_if<StreamStart>(&outcome))
        return start_stream(connection, server, std::move(start->stream));
    return hand_to_ui(connection, server, *exchange, std::move(std::get<UiCall>(outcome)));
}

std::size_t parameter_count(std::string_view query) { return 1 + std::ranges::count(query, '&'); }

void* on_request_line(void* cls, const char* uri, MHD_Connection*) {
    const auto& server = *static_cast<HttpServer::State*>(cls);
    auto* exchange = new Exchange;
    exchange->raw_target = uri ? uri : "";
    const auto query = exchange->raw_target.find('?');
    const auto limit = server.limits.max_query_parameters;
    if (query != std::string::npos &&
        parameter_count(std::string_view(exchange->raw_target).substr(query + 1)) > limit) {
        // The library parses the query into the connection's memory right
        // after this call, and a query that does not fit there leaves the
        // connection without any answer. The target it hands us lies in its
        // own buffer, where the query is ended before the parse: the request
        // then goes on with no query, and is refused once its head is in.
        const_cast<char*>(uri)[query + 1] = '\0';
        exchange->target_refusal =
            Refusal{414, "The request's address has more than " + std::to_string(limit) + " parameters"};
    }
    return exchange;
}

MHD_Result accept_connection(void* cls, const sockaddr*, socklen_t) {
    const auto& server = *static_cast<HttpServer::State*>(cls);
    return server.open_connections < server.limits.max_connections ? MHD_YES : MHD_NO;
}

void on_connection(void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
    auto& server = *static_cast<HttpServer::State*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        ++server.open_connections;
        await_head(server, connection);
        return;
    }
    --server.open_connections;
    server.watch.forget(connection);
}

void on_completed(void* cls, MHD_Connection* connection, void** request_cls, MHD_RequestTerminationCode code) {
    // A connection kept open waits for its next head.
    if (code == MHD_REQUEST_TERMINATED_COMPLETED_OK) await_head(*static_cast<HttpServer::State*>(cls), connection);
    auto* exchange = static_cast<Exchange*>(*request_cls);
    if (!exchange) return;
    static_cast<HttpServer::State*>(cls)->release(*exchange);
    delete exchange;
    *request_cls = nullptr;
}

}  // namespace

std::string size_text(std::size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

HttpServer::HttpServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

HttpServer::~HttpServer() { stop(); }

std::uint16_t HttpServer::port() const { return state_->port; }

void HttpServer::stop() {
    state_->watch.stop();
    if (state_->daemon) MHD_stop_daemon(std::exchange(state_->daemon, nullptr));
}

Result<std::unique_ptr<HttpServer>> start_http_server(std::uint16_t port, HttpLimits limits, HttpRoutes routes) {
    auto state = std::make_unique<HttpServer::State>();
    state->limits = limits;
    state->routes = std::move(routes);
    if (!state->watch.started())
        return Result<std::unique_ptr<HttpServer>>::failure("The page host cannot watch its connections");
    const auto socket = listen_on_loopback(port, state->port);
    if (socket == NO_SOCKET)
        return Result<std::unique_ptr<HttpServer>>::failure(
            "The page host cannot listen on 127.0.0.1:" + std::to_string(port) +
            " (is another program using that port?)");
    auto* raw = state.get();
    state->daemon =
        MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_AUTO | MHD_ALLOW_SUSPEND_RESUME, 0,
                         accept_connection, raw, on_request, raw, MHD_OPTION_LISTEN_SOCKET, socket,
                         // At its own limit the library stops accepting and leaves new
                         // connections waiting; below it, accept_connection refuses them.
                         MHD_OPTION_CONNECTION_LIMIT, limits.max_connections + 16, MHD_OPTION_NOTIFY_CONNECTION,
                         on_connection, raw, MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits.connection_memory,
                         MHD_OPTION_CONNECTION_TIMEOUT, limits.idle_timeout_seconds, MHD_OPTION_URI_LOG_CALLBACK,
                         on_request_line, raw, MHD_OPTION_NOTIFY_COMPLETED, on_completed, raw, MHD_OPTION_END);
    if (!state->daemon) {
        close_socket(socket);
        return Result<std::unique_ptr<HttpServer>>::failure("The page host could not start on 127.0.0.1:" +
                                                            std::to_string(state->port));
    }
    return Result<std::unique_ptr<HttpServer>>::success(std::make_unique<HttpServer>(std::move(state)));
}

}  // namespace quillon
