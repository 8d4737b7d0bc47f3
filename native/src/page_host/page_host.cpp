#include "page_host/page_host.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "page_host/page_assets.h"

namespace quillon {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view SESSION_COOKIE = "quillon_session";
constexpr std::string_view WINDOW_HEADER = "X-Quillon-Window";
constexpr std::string_view CONTROL_HEADER = "X-Quillon-Control";
constexpr std::string_view STALE_SESSION_TEXT =
    "Trang này thuộc về một lần chạy trước của Quillon. Hãy đóng thẻ này và mở lại bằng "
    "\"Cấu hình\" ở biểu tượng Quillon trên khay hệ thống.";
constexpr std::size_t MAX_EVENT_STREAMS = 16;
// Streams hold a worker each; the rest serve everything else.
constexpr std::size_t WORKER_THREADS = MAX_EVENT_STREAMS + 8;
constexpr std::size_t MAX_QUEUED_EVENT_BYTES = 1 << 20;
constexpr std::size_t MAX_EVENT_NAME_BYTES = 256;
constexpr auto STREAM_HEARTBEAT = std::chrono::seconds(15);

std::string random_token() {
    std::random_device source;
    std::string token;
    constexpr char HEX[] = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) {
        std::uint32_t word = source();
        for (int j = 0; j < 8; ++j, word >>= 4) token += HEX[word & 15];
    }
    return token;
}

bool same_secret(std::string_view a, std::string_view b) {
    unsigned char difference = a.size() != b.size();
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) difference |= a[i] ^ b[i];
    return difference == 0;
}

struct EventStream {
    std::uint64_t id = 0;
    std::string label;
    std::set<std::string, std::less<>> events;
    std::deque<std::string> queue;
    std::size_t queued_bytes = 0;
    bool closed = false;
    std::condition_variable wake;
};

struct PendingReply {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<PageReply> reply;
};

struct Refusal {
    int status;
    std::string text;
};

std::string sse_frame(std::string_view json) {
    std::string frame;
    std::size_t start = 0;
    for (;;) {
        const auto end = json.find('\n', start);
        frame.append("data: ").append(json.substr(start, end - start)).append("\n");
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return frame.append("\n");
}

std::string event_json(std::string_view event, std::string_view payload) {
    const auto name = nlohmann::json(std::string(event)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return "{\"event\":" + name + ",\"payload\":" + std::string(payload.empty() ? "null" : payload) + "}";
}

bool is_event_name(std::string_view name) {
    return !name.empty() && name.size() <= MAX_EVENT_NAME_BYTES &&
           std::ranges::none_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

std::string_view target_path(const httplib::Request& request) {
    const std::string_view target = request.target;
    return target.substr(0, target.find('?'));
}

void reply_text(httplib::Response& response, int status, std::string_view text) {
    response.status = status;
    response.set_content(std::string(text), "text/plain; charset=utf-8");
}

// The port is this program's alone: another program must not bind it beside
// us (httplib's default shares it on Linux and lets a later bind take it on
// Windows), yet a restart must not wait for old connections to time out.
void own_port_only(socket_t sock) {
    int yes = 1;
#ifdef _WIN32
    setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<char*>(&yes), sizeof yes);
#else
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
}

}  // namespace

struct PageHost::State {
    const AppContext context;
    const PageHostOptions options;
    const PageHostHandlers handlers;
    httplib::Server server;
    std::thread listener;
    std::uint16_t port = 0;

    std::map<std::string, std::string, std::less<>> window_tokens;  // label -> token

    mutable std::mutex sessions_mutex;
    mutable std::map<std::string, std::string, std::less<>> launch_secrets;  // secret -> label
    std::set<std::string, std::less<>> sessions;

    mutable std::mutex streams_mutex;
    std::map<std::uint64_t, std::shared_ptr<EventStream>> streams;
    std::uint64_t next_stream_id = 1;

    std::mutex pending_mutex;
    std::set<std::shared_ptr<PendingReply>> pending;
    bool calls_refused = false;    // under pending_mutex
    bool streams_refused = false;  // under streams_mutex

    State(const AppContext& c, PageHostOptions o, PageHostHandlers h)
        : context(c), options(std::move(o)), handlers(std::move(h)) {}

    // ---- request checks ----

    bool is_own_host(const httplib::Request& request) const {
        if (request.get_header_value_count("Host") != 1) return false;
        const auto host = request.get_header_value("Host");
        const auto port_text = ":" + std::to_string(port);
        return host == "127.0.0.1" + port_text || host == "localhost" + port_text;
    }

    bool is_own_origin(std::string_view origin) const {
        const auto port_text = ":" + std::to_string(port);
        return origin == "http://127.0.0.1" + port_text || origin == "http://localhost" + port_text;
    }

    bool has_session(const httplib::Request& request) const {
        std::lock_guard lock(sessions_mutex);
        const auto cookies = request.get_header_value_count("Cookie");
        for (std::size_t i = 0; i < cookies; ++i) {
            const std::string all = request.get_header_value("Cookie", i);
            std::string_view header = all;
            while (!header.empty()) {
                const auto end = header.find(';');
                auto pair = header.substr(0, end);
                header = end == std::string_view::npos ? std::string_view{} : header.substr(end + 1);
                while (pair.starts_with(' ')) pair.remove_prefix(1);
                const auto eq = pair.find('=');
                if (eq == std::string_view::npos || pair.substr(0, eq) != SESSION_COOKIE) continue;
                const auto value = pair.substr(eq + 1);
                if (std::ranges::any_of(sessions, [&](const std::string& s) { return same_secret(s, value); }))
                    return true;
            }
        }
        return false;
    }

    static bool names_a_session(const httplib::Request& request) {
        const auto cookies = request.get_header_value_count("Cookie");
        for (std::size_t i = 0; i < cookies; ++i) {
            if (request.get_header_value("Cookie", i).find(std::string(SESSION_COOKIE) + "=") != std::string::npos)
                return true;
        }
        return false;
    }

    // The window whose page carries `token`, or empty.
    std::string window_of(std::string_view token) const {
        for (const auto& [label, own] : window_tokens)
            if (!token.empty() && same_secret(own, token)) return label;
        return {};
    }

    // Checks every request before anything of it runs.
    std::optional<Refusal> refuse_request(const httplib::Request& request) const {
        if (!is_own_host(request)) return Refusal{421, "Wrong host"};
        const auto path = target_path(request);
        if (path == "/__launch") return std::nullopt;
        if (path.starts_with("/__control/")) {
            if (options.control_secret.empty()) return Refusal{404, "Not found"};
            if (!same_secret(request.get_header_value(CONTROL_HEADER.data()), options.control_secret) ||
                request.has_header("Origin"))
                return Refusal{403, "Forbidden"};
            return std::nullopt;
        }
        if (!has_session(request)) {
            // A tab left open from an earlier run of the program: its session
            // died with that run, and the user should hear what to do.
            if (names_a_session(request)) return Refusal{403, std::string(STALE_SESSION_TEXT)};
            return Refusal{403, std::string(STALE_PAGE_TEXT)};
        }
        if (path.starts_with("/__bridge/") && !is_bridge_caller(request)) return Refusal{403, "Forbidden"};
        return std::nullopt;
    }

    // Bridge calls come from the page itself. A same-origin EventSource sends
    // no Origin; the browser's fetch metadata says instead where it came from.
    bool is_bridge_caller(const httplib::Request& request) const {
        if (request.has_header("Origin")) return is_own_origin(request.get_header_value("Origin"));
        return request.method == "GET" && request.get_header_value("Sec-Fetch-Site") == "same-origin";
    }

    // ---- the UI loop ----

    PageReply run_on_ui(std::function<PageReply()> call) {
        if (!handlers.post_to_ui) return {false, "The program is not ready"};
        auto pending = std::make_shared<PendingReply>();
        {
            std::lock_guard lock(pending_mutex);
            if (calls_refused) return {false, "The program is closing"};
            this->pending.insert(pending);
        }
        handlers.post_to_ui([pending, call = std::move(call)] {
            PageReply reply;
            try {
                reply = call();
            } catch (const std::exception& e) {
                reply = {false, std::string("Internal error: ") + e.what()};
            }
            std::lock_guard lock(pending->mutex);
            if (!pending->reply) pending->reply = std::move(reply);
            pending->done.notify_all();
        });
        std::unique_lock lock(pending->mutex);
        const auto has_reply = [&] { return pending->reply.has_value(); };
        // The bound is for the program (a long conversion, a stuck loop); a
        // person at a file dialog may take any time.
        bool answered = pending->done.wait_for(lock, options.ui_reply_bound, has_reply);
        while (!answered && handlers.waiting_on_user && handlers.waiting_on_user()) {
            answered = pending->done.wait_for(lock, options.ui_reply_bound, has_reply);
        }
        PageReply reply = answered ? *pending->reply : PageReply{false, "The program did not answer in time"};
        lock.unlock();
        std::lock_guard forget(pending_mutex);
        this->pending.erase(pending);
        return reply;
    }

    void answer_all_pending(const std::string& text) {
        std::lock_guard lock(pending_mutex);
        calls_refused = true;
        for (const auto& waiting : pending) {
            std::lock_guard answer(waiting->mutex);
            if (!waiting->reply) waiting->reply = PageReply{false, text};
            waiting->done.notify_all();
        }
    }

    static void send_reply(httplib::Response& response, const PageReply& reply, int error_status = 422) {
        if (reply.ok)
            response.set_content(reply.body.empty() ? "null" : reply.body, "application/json");
        else
            reply_text(response, error_status, reply.body);
    }

    // ---- routes ----

    void serve_launch(const httplib::Request& request, httplib::Response& response) {
        std::string label;
        {
            std::lock_guard lock(sessions_mutex);
            const auto given = request.get_param_value("secret");
            const auto found = std::ranges::find_if(
                launch_secrets, [&](const auto& entry) { return same_secret(entry.first, given); });
            if (found == launch_secrets.end()) return reply_text(response, 403, STALE_PAGE_TEXT);
            label = found->second;
            launch_secrets.erase(found);
        }
        const auto* window = find_window(context, label);
        const auto session = random_token();
        {
            std::lock_guard lock(sessions_mutex);
            sessions.insert(session);
        }
        response.set_header("Set-Cookie",
                            std::string(SESSION_COOKIE) + "=" + session + "; Path=/; HttpOnly; SameSite=Strict");
        response.set_redirect("/" + std::string(window->page), 303);
    }

    void serve_asset(const httplib::Request& request, httplib::Response& response) {
        const auto path = target_path(request);
        const auto* asset = find_asset(context, path);
        const auto type = content_type_of(path);
        if (!asset || type.empty()) return reply_text(response, 404, "Not found");
        auto body = brotli_decompress(asset->brotli);
        if (!body) return reply_text(response, 500, "A page file of the program is damaged");
        if (path.ends_with(".html")) {
            const auto nonce = random_token();
            const auto window = std::ranges::find(context.windows, path.substr(1), &WindowConfig::page);
            const auto token = window == context.windows.end() ? "" : window_tokens.at(std::string(window->label));
            std::string script(context.bridge_script);
            if (const auto at = script.find(NATIVE_BRIDGE_WINDOW_TOKEN); at != std::string::npos)
                script.replace(at, NATIVE_BRIDGE_WINDOW_TOKEN.size(), token);
            body = with_bridge(*body, script, nonce);
            response.set_header("Content-Security-Policy", page_security_policy(nonce));
        }
        response.set_content(std::move(*body), std::string(type));
    }

    std::optional<nlohmann::json> json_object(const httplib::Request& request, httplib::Response& response) {
        auto body = nlohmann::json::parse(request.body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) {
            reply_text(response, 400, "The request is not a JSON object");
            return std::nullopt;
        }
        return body;
    }

    struct BridgeCall {
        std::string window;
        nlohmann::json body;
    };

    // The calling page's window and its request, or a refusal already sent.
    std::optional<BridgeCall> bridge_call(const httplib::Request& request, httplib::Response& response) {
        auto window = window_of(request.get_header_value(WINDOW_HEADER.data()));
        if (window.empty()) {
            reply_text(response, 403, "Forbidden");
            return std::nullopt;
        }
        auto body = json_object(request, response);
        if (!body) return std::nullopt;
        return BridgeCall{std::move(window), std::move(*body)};
    }

    bool check_grant(std::string_view label, std::string_view operation, httplib::Response& response) const {
        if (is_operation_granted(context, label, operation)) return true;
        reply_text(response, 403, refusal_text(label, operation));
        return false;
    }

    void serve_invoke(const httplib::Request& request, httplib::Response& response) {
        const auto call = bridge_call(request, response);
        if (!call) return;
        const auto& label = call->window;
        const auto* body = &call->body;
        const auto command = body->find("command");
        const auto args = body->find("args");
        if (command == body->end() || !command->is_string())
            return reply_text(response, 400, "The request names no command");
        if (args != body->end() && !args->is_object())
            return reply_text(response, 400, "The arguments of a command are an object");
        const auto args_json = args == body->end() ? std::string("{}") : args->dump();
        // The calls on the UI loop hold their own copy of the handler: one may
        // still run after the host is gone.
        const auto reply = run_on_ui([invoke = handlers.invoke, label, name = command->get<std::string>(), args_json] {
            if (!invoke) return PageReply{false, "Command " + name + " not found"};
            return invoke(label, name, args_json);
        });
        send_reply(response, reply);
    }

    void serve_own_window(const httplib::Request& request, httplib::Response& response) {
        const auto call = bridge_call(request, response);
        if (!call) return;
        const auto& label = call->window;
        const auto* body = &call->body;
        const auto operation = body->find("operation");
        if (operation == body->end() || !operation->is_string())
            return reply_text(response, 400, "The request names no operation");
        const auto name = operation->get<std::string>();
        if (!check_grant(label, "window." + name, response)) return;
        send_reply(response, run_on_ui([own_window = handlers.own_window, label, name] {
                       if (!own_window) return PageReply{false, "The window cannot " + name};
                       return own_window(label, name);
                   }));
    }

    void serve_theme(const httplib::Request& request, httplib::Response& response) {
        const auto call = bridge_call(request, response);
        if (!call) return;
        const auto& label = call->window;
        if (!check_grant(label, "theme", response)) return;
        const auto theme = call->body.find("theme");
        const bool known = theme != call->body.end() && (*theme == "dark" || *theme == "light");
        if (!known) return reply_text(response, 400, R"(The theme is "dark" or "light")");
        send_reply(response, run_on_ui([theme_handler = handlers.theme, label, dark = *theme == "dark"] {
                       if (!theme_handler) return PageReply{false, "The program keeps no theme"};
                       return theme_handler(label, dark);
                   }));
    }

    void serve_control(const httplib::Request& request, httplib::Response& response) {
        const std::string name(target_path(request).substr(std::string_view("/__control/").size()));
        const std::string args = request.body.empty() ? "{}" : request.body;
        if (!nlohmann::json::accept(args)) return reply_text(response, 400, "The request is not JSON");
        send_reply(response, run_on_ui([control = handlers.control, name, args] {
                       if (!control) return PageReply{false, "Unknown control request " + name};
                       return control(name, args);
                   }));
    }

    // ---- events ----

    void serve_subscription(const httplib::Request& request, httplib::Response& response, bool listen) {
        const auto call = bridge_call(request, response);
        if (!call) return;
        const auto& label = call->window;
        const auto* body = &call->body;
        if (!check_grant(label, listen ? "listen" : "unlisten", response)) return;
        const auto stream_id = body->find("stream");
        const auto event = body->find("event");
        if (stream_id == body->end() || !stream_id->is_number_unsigned() || event == body->end() ||
            !event->is_string() || !is_event_name(event->get_ref<const std::string&>()))
            return reply_text(response, 400, "The request names no event stream and event");
        std::lock_guard lock(streams_mutex);
        const auto found = streams.find(stream_id->get<std::uint64_t>());
        if (found == streams.end() || found->second->label != label)
            return reply_text(response, 404, "No such event stream");
        if (listen)
            found->second->events.insert(event->get<std::string>());
        else
            found->second->events.erase(event->get<std::string>());
        response.set_content("null", "application/json");
    }

    void serve_events(const httplib::Request& request, httplib::Response& response) {
        const auto label = window_of(request.get_param_value("window"));
        if (label.empty()) return reply_text(response, 403, "Forbidden");
        if (!check_grant(label, "listen", response)) return;
        auto stream = std::make_shared<EventStream>();
        {
            std::lock_guard lock(streams_mutex);
            if (streams_refused || streams.size() >= MAX_EVENT_STREAMS)
                return reply_text(response, 503, "Too many event streams");
            stream->id = next_stream_id++;
            stream->label = label;
            stream->queue.push_back(sse_frame(event_json("__stream", "{\"stream\":" + std::to_string(stream->id) + "}")));
            streams.emplace(stream->id, stream);
        }
        response.set_chunked_content_provider(
            "text/event-stream",
            [this, stream](std::size_t, httplib::DataSink& sink) { return pump(*stream, sink); },
            [this, stream](bool) { close_stream(*stream); });
    }

    // Sends what is queued; between events a comment now and then finds a
    // page that went away.
    bool pump(EventStream& stream, httplib::DataSink& sink) {
        std::string text;
        {
            std::unique_lock lock(streams_mutex);
            stream.wake.wait_for(lock, STREAM_HEARTBEAT, [&] { return stream.closed || !stream.queue.empty(); });
            if (stream.closed) return false;
            if (stream.queue.empty()) text = ":\n\n";
            for (auto& frame : stream.queue) text += frame;
            stream.queue.clear();
            stream.queued_bytes = 0;
        }
        return sink.write(text.data(), text.size());
    }

    void close_stream(EventStream& stream) {
        std::lock_guard lock(streams_mutex);
        drop_stream_locked(stream);
    }

    void drop_stream_locked(EventStream& stream) {
        stream.closed = true;
        stream.queue.clear();
        streams.erase(stream.id);
        stream.wake.notify_all();
    }

    void emit(std::string_view event, std::string_view payload) {
        if (!is_event_name(event)) return;
        const auto frame = sse_frame(event_json(event, payload));
        std::lock_guard lock(streams_mutex);
        for (auto it = streams.begin(); it != streams.end();) {
            auto& stream = *(it++)->second;
            if (!stream.events.contains(event)) continue;
            if (stream.queued_bytes + frame.size() > MAX_QUEUED_EVENT_BYTES) {
                drop_stream_locked(stream);
                continue;
            }
            stream.queue.push_back(frame);
            stream.queued_bytes += frame.size();
            stream.wake.notify_all();
        }
    }

    void stop() {
        answer_all_pending("The program is closing");
        {
            std::lock_guard lock(streams_mutex);
            streams_refused = true;
            while (!streams.empty()) drop_stream_locked(*streams.begin()->second);
        }
        server.stop();
        if (listener.joinable()) listener.join();
    }

    void install_routes() {
        server.set_socket_options(own_port_only);
        server.new_task_queue = [] { return new httplib::ThreadPool(WORKER_THREADS); };
        server.set_payload_max_length(options.max_body_bytes);
        server.set_keep_alive_max_count(20);
        server.set_keep_alive_timeout(2);
        server.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                                    {"Referrer-Policy", "no-referrer"},
                                    {"Cross-Origin-Resource-Policy", "same-origin"},
                                    {"X-Frame-Options", "DENY"},
                                    {"Cache-Control", "no-store"}});
        server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
            const auto refusal = refuse_request(request);
            if (!refusal) return httplib::Server::HandlerResponse::Unhandled;
            reply_text(response, refusal->status, refusal->text);
            return httplib::Server::HandlerResponse::Handled;
        });
        using Rq = const httplib::Request&;
        using Rs = httplib::Response&;
        server.Get("/__launch", [this](Rq rq, Rs rs) { serve_launch(rq, rs); });
        server.Get("/__bridge/events", [this](Rq rq, Rs rs) { serve_events(rq, rs); });
        server.Post("/__bridge/invoke", [this](Rq rq, Rs rs) { serve_invoke(rq, rs); });
        server.Post("/__bridge/listen", [this](Rq rq, Rs rs) { serve_subscription(rq, rs, true); });
        server.Post("/__bridge/unlisten", [this](Rq rq, Rs rs) { serve_subscription(rq, rs, false); });
        server.Post("/__bridge/window", [this](Rq rq, Rs rs) { serve_own_window(rq, rs); });
        server.Post("/__bridge/theme", [this](Rq rq, Rs rs) { serve_theme(rq, rs); });
        server.Post(R"(/__control/[A-Za-z0-9_.\-]+)", [this](Rq rq, Rs rs) { serve_control(rq, rs); });
        server.Get(R"(/.*)", [this](Rq rq, Rs rs) { serve_asset(rq, rs); });
    }
};

PageHost::PageHost(std::shared_ptr<State> state) : state_(std::move(state)) {}

PageHost::~PageHost() { stop(); }

std::string PageHost::launch_url(std::string_view window_label) const {
    const auto* window = find_window(state_->context, window_label);
    if (!window) return {};
    const auto secret = random_token();
    {
        std::lock_guard lock(state_->sessions_mutex);
        state_->launch_secrets.emplace(secret, std::string(window_label));
    }
    return "http://127.0.0.1:" + std::to_string(state_->port) + "/__launch?secret=" + secret;
}

void PageHost::emit_to_all(std::string_view event, std::string_view json_payload) {
    state_->emit(event, json_payload);
}

std::uint16_t PageHost::port() const { return state_->port; }

std::size_t PageHost::event_stream_count() const {
    std::lock_guard lock(state_->streams_mutex);
    return state_->streams.size();
}

bool PageHost::is_listening(std::string_view window_label, std::string_view event) const {
    std::lock_guard lock(state_->streams_mutex);
    for (const auto& [id, stream] : state_->streams) {
        if (stream->label == window_label && stream->events.contains(event)) return true;
    }
    return false;
}

void PageHost::stop() { state_->stop(); }

PageHostStart start_page_host(const AppContext& context, PageHostOptions options, PageHostHandlers handlers) {
    const auto port = options.port;
    auto state = std::make_shared<PageHost::State>(context, std::move(options), std::move(handlers));
    for (const auto& window : context.windows) state->window_tokens.emplace(window.label, random_token());
    state->install_routes();
    const int bound = port == 0 ? state->server.bind_to_any_port("127.0.0.1") : state->server.bind_to_port("127.0.0.1", port) ? port : -1;
    if (bound <= 0)
        return {nullptr, "The page host cannot listen on 127.0.0.1:" + std::to_string(port) +
                             " (is another program using that port?)"};
    state->port = static_cast<std::uint16_t>(bound);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    state->listener = std::thread([server = &state->server, finished] {
        server->listen_after_bind();
        *finished = true;
    });
    // stop() can end the accept loop only once it runs.
    while (!state->server.is_running() && !*finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (*finished) {
        state->listener.join();
        return {nullptr, "The page host stopped at once on 127.0.0.1:" + std::to_string(bound)};
    }
    return {std::make_unique<PageHost>(std::move(state)), {}};
}

}  // namespace quillon
