// The loopback page host: serves the embedded pages to a browser engine on
// 127.0.0.1 and carries the pages' nativeBridge calls (invoke, listen, their
// own window) and the native side's events between them and the program.
//
// Trust: the launch URL of a window carries a one-time secret; using it sets a
// session cookie (HttpOnly, SameSite=Strict) and redirects to the page. Every
// other request needs that cookie and a Host header naming the host itself;
// bridge calls also need the page's own origin and the window token that the
// host writes into the page's bridge script. The control channel (tests, the
// desk driver) needs instead a header carrying the control secret.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app_config/app_config.h"
#include "page_host/request_checks.h"
#include "page_host/ui_handoff.h"

namespace quillon {

inline constexpr std::uint16_t DEFAULT_PAGE_HOST_PORT = 51731;

struct PageHostOptions {
    std::uint16_t port = DEFAULT_PAGE_HOST_PORT;  // 0: any free port
    std::string control_secret;                   // empty: no control channel
    // The largest request body read. It fits any settings record a person
    // makes (abbreviation tables of several MiB); a larger one is refused
    // with a text naming this limit, which the settings page shows.
    std::size_t max_body_bytes = 16 << 20;
    // How long a call may wait for the program on the UI loop.
    std::chrono::milliseconds ui_reply_bound = std::chrono::minutes(2);
    // How the person opens the settings window again, named where a spent
    // launch address or a page of an earlier run is refused: each program
    // passes the way it offers (TRAY_WAY_BACK, TERMINAL_WAY_BACK).
    std::string way_back = std::string(TRAY_WAY_BACK);
    // How long a connection may take to send a request head before it is
    // closed (any local program may open one).
    std::chrono::milliseconds head_deadline = std::chrono::seconds(5);
    // How often an event stream with nothing to send gets a comment, which
    // finds a page gone without its connection closing.
    std::chrono::milliseconds stream_heartbeat = std::chrono::seconds(15);
};

struct PageHostHandlers {
    // Queues a task on the UI loop (never runs it inline).
    std::function<void(std::function<void()>)> post_to_ui;
    // The four below run on the UI loop, one at a time; one reply per call.
    std::function<Result<std::string>(std::string_view window_label, std::string_view command,
                                      std::string_view args_json)>
        invoke;
    // "hide" or "close", only once the permission table granted it.
    std::function<Result<std::string>(std::string_view window_label, std::string_view operation)> own_window;
    // The colour theme the page keeps ("dark" or "light", nothing else), once
    // the permission table granted "theme".
    std::function<Result<std::string>(std::string_view window_label, bool dark)> theme;
    std::function<Result<std::string>(std::string_view request, std::string_view args_json)> control;
    // Whether the UI loop waits on the user (a file dialog, the elevation
    // prompt): the calls waiting then are not bound by ui_reply_bound. Any thread.
    std::function<bool()> waiting_on_user;
};

class PageHost {
public:
    struct State;
    explicit PageHost(std::shared_ptr<State> state);
    ~PageHost();
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;

    // http://127.0.0.1:PORT/__launch?secret=… for the window's page; each call
    // makes a new secret that works once. Empty for an unknown window.
    std::string launch_url(std::string_view window_label) const;
    // Queues the event for every page stream listening to it. Never waits: a
    // page that falls too far behind loses its stream instead.
    void emit_to_all(std::string_view event, std::string_view json_payload);
    std::uint16_t port() const;
    std::size_t event_stream_count() const;
    // Whether a page stream of the window has registered a listener of the event.
    bool is_listening(std::string_view window_label, std::string_view event) const;
    // Ends the streams, answers waiting calls with an error and closes the
    // port. Also done by the destructor.
    void stop();

private:
    std::shared_ptr<State> state_;
};

// Binds 127.0.0.1 only. A taken port gives an error text; the program then
// goes on without its pages.
Result<std::unique_ptr<PageHost>> start_page_host(const AppConfig& context, PageHostOptions options,
                                                  PageHostHandlers handlers);

}  // namespace quillon
