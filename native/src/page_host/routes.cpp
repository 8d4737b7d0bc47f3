/*
 * Turns a request whose head already passed refuse_request into a RouteOutcome: an Answer sent at
 * once, a UiCall the server hands to the UI loop, or a StreamStart for an event stream.
 * route_request picks the route from the method and the exact path. The POST bridge routes share
 * bridge_call, which finds the calling window from its token, limits nesting and demands a JSON
 * object; the window, theme and subscription routes and the events stream then check that window's
 * grant through refuse_ungranted. Each UiCall captures copies of its handler and arguments, so it
 * can run after the host is gone.
 */
#include "page_host/routes.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "text/utf.h"

namespace quillon {
namespace {

// The label of the window whose token the page sent, and its request body, already known to be a
// JSON object.
struct BridgeCall {
    std::string window;
    nlohmann::json body;
};

// The calling page's window and its request, or the refusal to send.
std::variant<BridgeCall, Answer> bridge_call(const RequestHead& head, std::string_view body,
                                             const RouteTables& tables) {
    // single_header gives empty for an absent or repeated header, and window_of gives empty for an
    // empty or unknown token, so all three end in 403.
    auto window = window_of(tables, single_header(head, WINDOW_HEADER));
    if (window.empty()) return refusal_answer({403, "Forbidden"});
    // Checked before parsing because the parser recurses once per level; refusal_answer also
    // closes the connection.
    if (nests_deeper_than(body, MAX_JSON_DEPTH))
        return refusal_answer({400, "The request nests deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels"});
    // With exceptions off, text that is not JSON yields a discarded value instead of throwing.
    auto json = nlohmann::json::parse(body, nullptr, false);
    // The page shows this text: it says, in the page's language, what is wrong.
    if (json.is_discarded() || !json.is_object()) return refusal_answer({400, json_object_refusal(body)});
    return BridgeCall{std::move(window), std::move(json)};
}

// Nothing when the window's grants allow the operation; otherwise a 403 naming the operation in
// shortened form.
std::optional<Answer> refuse_ungranted(const RouteTables& tables, std::string_view label, std::string_view operation) {
    if (is_operation_granted(tables.context, label, operation)) return std::nullopt;
    return text_answer(403, refusal_text(label, shortened_for_echo(operation)));
}

RouteOutcome serve_launch(const RequestHead& head, const RouteTables& tables) {
    // use_launch_secret spends the secret, so opening the same launch address a second time finds
    // no label and gets the spent-address text.
    const auto label = tables.sessions.use_launch_secret(query_value(head, "secret"));
    const auto* window = find_window(tables.context, label);
    if (label.empty() || !window) return text_answer(403, spent_address_text(tables.way_back));
    // A 303 with an empty body: the browser stores the new session cookie and follows Location to
    // the window's page, so later requests carry a session of this run.
    Answer answer{303, "text/plain; charset=utf-8", "", {}, {}, false};
    answer.headers.emplace_back("Set-Cookie", std::string(SESSION_COOKIE) + "=" + tables.sessions.open_session() +
                                                  "; Path=/; HttpOnly; SameSite=Strict");
    answer.headers.emplace_back("Location", "/" + std::string(window->page));
    return answer;
}

RouteOutcome serve_page_file(const RequestHead& head, const RouteTables& tables) {
    // A path spelled with escapes never names a file; a file that has no plain text is damaged and
    // gets 500.
    const auto* file = head.plain_path ? find_page_file(tables.files, head.path) : nullptr;
    if (!file) return text_answer(404, "Not found");
    if (!file->plain) return text_answer(500, "A page file of the program is damaged");
    Answer answer{200, std::string(file->content_type), "", {}, {}, false};
    if (file->is_page) {
        // A fresh nonce for each page answer; the same value goes to with_bridge and into the
        // Content-Security-Policy.
        const auto nonce = random_token();
        // substr(1) drops the leading slash, so the path "/a.html" matches a window whose page is
        // "a.html"; a page that no window shows gets an empty token.
        const auto window = std::ranges::find(tables.context.windows, head.path.substr(1), &WindowConfig::page);
        const auto token = window == tables.context.windows.end() ? std::string()
                                                                  : tables.window_tokens.at(std::string(window->label));
        std::string script(tables.context.bridge_script);
        // Only the first placeholder in the bridge script is replaced, with the window's token or
        // with empty text.
        if (const auto at = script.find(NATIVE_BRIDGE_WINDOW_TOKEN); at != std::string::npos)
            script.replace(at, NATIVE_BRIDGE_WINDOW_TOKEN.size(), token);
        answer.body = with_bridge(*file->plain, script, nonce);
        answer.headers.emplace_back("Content-Security-Policy", page_security_policy(nonce));
        return answer;
    }
    // Other files are sent from bytes the host keeps, without copying; Vary tells caches that the
    // answer depends on Accept-Encoding.
    answer.headers.emplace_back("Vary", "Accept-Encoding");
    const auto encodings = header_values(head, "Accept-Encoding");
    // Brotli bytes when any Accept-Encoding header accepts them, otherwise the plain bytes.
    if (std::ranges::any_of(encodings, accepts_brotli)) {
        answer.fixed_body = {reinterpret_cast<const char*>(file->brotli.data()), file->brotli.size()};
        answer.headers.emplace_back("Content-Encoding", "br");
    } else {
        answer.fixed_body = *file->plain;
    }
    return answer;
}

RouteOutcome serve_invoke(const RequestHead& head, std::string_view body, const RouteTables& tables) {
    auto parsed = bridge_call(head, body, tables);
    if (auto* refused = std::get_if<Answer>(&parsed)) return std::move(*refused);
    auto& call = std::get<BridgeCall>(parsed);
    const auto command = call.body.find("command");
    const auto args = call.body.find("args");
    // command must be a JSON string; args may be absent, which becomes "{}", but when present it
    // must be an object.
    if (command == call.body.end() || !command->is_string()) return text_answer(400, "The request names no command");
    if (args != call.body.end() && !args->is_object())
        return text_answer(400, "The arguments of a command are an object");
    auto args_json = args == call.body.end() ? std::string("{}") : args->dump();
    // The call holds its own copy of the handler: it may still run after the
    // host is gone.
    return UiCall{[invoke = tables.handlers.invoke, label = std::move(call.window), name = command->get<std::string>(),
                   args_json = std::move(args_json)] {
        // An empty invoke handler becomes a failure reply on the UI loop rather than a refusal
        // here.
        if (!invoke) return Result<std::string>::failure("Command " + shortened_for_echo(name) + " not found");
        return invoke(label, name, args_json);
    }};
}

RouteOutcome serve_own_window(const RequestHead& head, std::string_view body, const RouteTables& tables) {
    auto parsed = bridge_call(head, body, tables);
    if (auto* refused = std::get_if<Answer>(&parsed)) return std::move(*refused);
    auto& call = std::get<BridgeCall>(parsed);
    const auto operation = call.body.find("operation");
    if (operation == call.body.end() || !operation->is_string())
        return text_answer(400, "The request names no operation");
    auto name = operation->get<std::string>();
    // The grant checked is "window." followed by the operation, e.g. "window.close" for operation
    // "close".
    if (auto refused = refuse_ungranted(tables, call.window, "window." + name)) return std::move(*refused);
    return UiCall{[own_window = tables.handlers.own_window, label = std::move(call.window), name] {
        if (!own_window) return Result<std::string>::failure("The window cannot " + name);
        return own_window(label, name);
    }};
}

RouteOutcome serve_theme(const RequestHead& head, std::string_view body, const RouteTables& tables) {
    auto parsed = bridge_call(head, body, tables);
    if (auto* refused = std::get_if<Answer>(&parsed)) return std::move(*refused);
    auto& call = std::get<BridgeCall>(parsed);
    // Here the grant is checked before the body's theme value is looked at.
    if (auto refused = refuse_ungranted(tables, call.window, "theme")) return std::move(*refused);
    const auto theme = call.body.find("theme");
    // Comparing the JSON value with the text literals is false for any non-string, so a number or
    // null theme is refused.
    const bool known = theme != call.body.end() && (*theme == "dark" || *theme == "light");
    if (!known) return text_answer(400, R"(The theme is "dark" or "light")");
    return UiCall{[theme_handler = tables.handlers.theme, label = std::move(call.window), dark = *theme == "dark"] {
        if (!theme_handler) return Result<std::string>::failure("The program keeps no theme");
        return theme_handler(label, dark);
    }};
}

RouteOutcome serve_subscription(const RequestHead& head, std::string_view body, const RouteTables& tables,
                                bool listen) {
    auto parsed = bridge_call(head, body, tables);
    if (auto* refused = std::get_if<Answer>(&parsed)) return std::move(*refused);
    auto& call = std::get<BridgeCall>(parsed);
    // listen and unlisten each need their own grant.
    if (auto refused = refuse_ungranted(tables, call.window, listen ? "listen" : "unlisten"))
        return std::move(*refused);
    const auto stream_id = call.body.find("stream");
    const auto event = call.body.find("event");
    // stream must be an unsigned integer and event a string that is_event_name accepts.
    if (stream_id == call.body.end() || !stream_id->is_number_unsigned() || event == call.body.end() ||
        !event->is_string() || !is_event_name(event->get_ref<const std::string&>()))
        return text_answer(400, "The request names no event stream and event");
    // Runs on the server thread, not the UI loop; only an unknown stream id is refused, and every
    // other outcome answers 200 with "null".
    const auto done = tables.events.subscribe(stream_id->get<std::uint64_t>(), call.window,
                                              event->get_ref<const std::string&>(), listen);
    if (done == Subscription::no_stream) return text_answer(404, "No such event stream");
    return Answer{200, "application/json", "null", {}, {}, false};
}

RouteOutcome serve_events(const RequestHead& head, const RouteTables& tables) {
    // The events stream is a GET, so the window token comes from the query rather than from the
    // window header.
    const auto label = window_of(tables, query_value(head, "window"));
    if (label.empty()) return text_answer(403, "Forbidden");
    if (auto refused = refuse_ungranted(tables, label, "listen")) return std::move(*refused);
    auto stream = tables.events.open(label);
    // A null stream from open means the fanout is full, so the answer is 503.
    if (!stream) return text_answer(503, "Too many event streams");
    return StreamStart{std::move(stream)};
}

RouteOutcome serve_control(const RequestHead& head, std::string_view body, const RouteTables& tables) {
    std::string name = head.path.substr(CONTROL_PREFIX.size());
    // The name after the prefix must be non-empty and made of letters, digits, '_', '.' or '-';
    // anything else is 404.
    const bool plain_name = !name.empty() && std::ranges::all_of(name, [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '-';
    });
    if (!plain_name) return text_answer(404, "Not found");
    // An empty body stands for "{}"; unlike the bridge routes, any JSON value is accepted, and
    // accept only checks the text, building no value.
    std::string args = body.empty() ? std::string("{}") : std::string(body);
    if (nests_deeper_than(args, MAX_JSON_DEPTH))
        return refusal_answer({400, "The request nests deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels"});
    if (!nlohmann::json::accept(args)) return text_answer(400, "The request is not JSON");
    return UiCall{[control = tables.handlers.control, name = std::move(name), args = std::move(args)] {
        if (!control) return Result<std::string>::failure("Unknown control request " + shortened_for_echo(name));
        return control(name, args);
    }};
}

}  // namespace

Answer text_answer(int status, std::string_view text) {
    return Answer{status, "text/plain; charset=utf-8", std::string(text), {}, {}, false};
}

Answer refusal_answer(const Refusal& refusal) {
    auto answer = text_answer(refusal.status, refusal.text);
    // close makes the server stop reading the connection after this answer.
    answer.close = true;
    return answer;
}

Answer reply_answer(const Result<std::string>& reply, int error_status) {
    if (!reply.ok()) return text_answer(error_status, reply.error);
    // An empty reply value becomes "null" so the body is still JSON; an error uses the call's own
    // error_status, 422 unless the route set another.
    return Answer{200, "application/json", reply.value->empty() ? "null" : *reply.value, {}, {}, false};
}

std::string window_of(const RouteTables& tables, std::string_view token) {
    // Every stored token is compared with same_secret until one matches; an empty token never
    // matches, even a stored empty one.
    for (const auto& [label, own] : tables.window_tokens)
        if (!token.empty() && same_secret(own, token)) return label;
    return {};
}

RouteOutcome route_request(const RequestHead& head, std::string_view body, const RouteTables& tables) {
    const auto& path = head.path;
    const bool get = head.method == "GET" || head.method == "HEAD";
    const bool post = head.method == "POST";
    // A path spelled with escapes gets 404 before any route, so no route is reached through
    // escapes.
    if (!head.plain_path) return text_answer(404, "Not found");
    if (get && path == LAUNCH_PATH) return serve_launch(head, tables);
    if (get && path == "/__bridge/events") return serve_events(head, tables);
    if (post && path == "/__bridge/invoke") return serve_invoke(head, body, tables);
    if (post && path == "/__bridge/listen") return serve_subscription(head, body, tables, true);
    if (post && path == "/__bridge/unlisten") return serve_subscription(head, body, tables, false);
    if (post && path == "/__bridge/window") return serve_own_window(head, body, tables);
    if (post && path == "/__bridge/theme") return serve_theme(head, body, tables);
    // The control prefix is tried after the exact bridge paths; a GET that matches no route falls
    // to the page files, and any other method gets 404.
    if (post && path.starts_with(CONTROL_PREFIX)) return serve_control(head, body, tables);
    if (get) return serve_page_file(head, tables);
    return text_answer(404, "Not found");
}

}  // namespace quillon
