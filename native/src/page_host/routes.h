// The host's routes: what each request that passed the checks gets. A route
// answers at once, hands a call to the UI loop, or opens an event stream;
// the server carries that out.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "page_host/event_fanout.h"
#include "page_host/page_assets.h"
#include "page_host/page_host.h"
#include "page_host/request_checks.h"

namespace quillon {

// Arguments nesting deeper than this are refused before they are parsed:
// nothing the pages send comes near it, and the parser and serialiser
// recurse once per level.
inline constexpr std::size_t MAX_JSON_DEPTH = 64;

struct Answer {
    int status = 200;
    std::string content_type;
    std::string body;
    // Bytes that live as long as the host, sent without a copy (used when
    // `body` is empty).
    std::string_view fixed_body;
    NameValues headers;
    // Refusals end the connection: nothing more of it is read.
    bool close = false;
};

struct UiCall {
    std::function<Result<std::string>()> work;
    int error_status = 422;
};

struct StreamStart {
    std::shared_ptr<EventStream> stream;
};

using RouteOutcome = std::variant<Answer, UiCall, StreamStart>;

struct RouteTables {
    const AppConfig& context;
    const std::vector<PageFile>& files;
    const PageHostHandlers& handlers;
    SessionBook& sessions;
    EventFanout& events;
    const std::map<std::string, std::string, std::less<>>& window_tokens;  // label -> token
    std::string_view way_back = TRAY_WAY_BACK;  // how the person opens the settings window again
};

Answer text_answer(int status, std::string_view text);
Answer refusal_answer(const Refusal& refusal);
// A reply of the UI loop: its JSON, or its bare error text with `error_status`.
Answer reply_answer(const Result<std::string>& reply, int error_status);
// The window whose page carries `token`, or empty.
std::string window_of(const RouteTables& tables, std::string_view token);

// For a request whose head passed refuse_request.
RouteOutcome route_request(const RequestHead& head, std::string_view body, const RouteTables& tables);

}  // namespace quillon
