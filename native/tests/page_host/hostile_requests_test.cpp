// Requests a hostile client can send to the page host, each on its own
// connection, against the program's own limits. After each: the host is
// alive and still serves the page, the process holds no more memory than
// stated, the request got its status and a text saying why, and a refused
// request ended its connection. Then connections that hold a place of the
// host without a request: slow or idle ones, more than the host takes, and
// the event streams of a page that reloads.
#include <nlohmann/json.hpp>

#include <algorithm>

#include "page_host/event_fanout.h"
#include "page_host/http_server.h"
#include "page_host/routes.h"
#include "page_host_fixture.h"
#include "raw_client.h"
#include "support/eventually.h"

namespace quillon::testing {
namespace {

// What the whole table may add to the process, whatever is sent.
constexpr std::size_t MEMORY_BOUND = 24 << 20;
constexpr std::size_t FLOOD_BYTES = 8 << 20;
constexpr std::size_t TRICKLING_CONNECTIONS = 64;
// Longer than any test: neither the head's deadline nor a heartbeat of the
// host ends a connection before the test does, however slowly it runs.
constexpr auto NEVER = std::chrono::minutes(10);
constexpr auto READ_BOUND = std::chrono::duration_cast<std::chrono::milliseconds>(WAIT_BOUND);

struct Outcome {
    int status = 0;
    std::string text;
    bool closed = false;  // the host ended the connection after answering
};

class HostileRequestsTest : public PageHostTest {
protected:
    HostileRequestsTest() {
        body_cap = PageHostOptions{}.max_body_bytes;
        head_deadline = NEVER;
        stream_heartbeat = NEVER;
    }

    std::string head_line(std::string_view method, std::string_view target) const {
        return std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: " + own_host() + "\r\n";
    }
    std::string bridge_lines(const Page& page) const {
        return "Cookie: " + page.cookie + "\r\nOrigin: " + own_origin() + "\r\nX-Quillon-Window: " + page.token +
               "\r\n";
    }

    // Sends `head`, then `filler` repeated up to `bytes` (stopping when the
    // host takes no more), then reads the answer.
    Outcome send_raw(const std::string& head, std::string_view filler = {}, std::size_t bytes = 0,
                     bool check_close = true) {
        RawClient raw(host->port(), std::chrono::milliseconds(20000));
        if (!raw.connected()) return {};
        bool sending = raw.send(head);
        if (!filler.empty()) {
            std::string chunk;
            while (chunk.size() < (64u << 10)) chunk.append(filler);
            for (std::size_t sent = 0; sending && sent < bytes; sent += chunk.size()) sending = raw.send(chunk);
        }
        const auto response = raw.read_response();
        return {response.status, response.body, check_close && response.status != 0 && raw.host_closed()};
    }

    Outcome send_http(const std::string& path, const httplib::Headers& headers, const std::string& body) {
        const auto result = post(path, headers, body);
        if (!result) return {};
        return {result->status, result->body, false};
    }

    bool page_served(const Page& page) {
        const auto result = client().Get("/index.html", {{"Cookie", page.cookie}});
        return result && result->status == 200 && result->body.find("windowToken") != std::string::npos;
    }
};

// A host that gives a request head one second.
class SlowClientsTest : public HostileRequestsTest {
protected:
    SlowClientsTest() { head_deadline = std::chrono::seconds(1); }
};

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string parameters(std::size_t count) {
    std::string query;
    for (std::size_t i = 0; i < count; ++i) query += (i ? "&p" : "p") + std::to_string(i) + "=1";
    return query;
}

TEST_F(HostileRequestsTest, EachIsRefusedWithItsStatusAndTextAndTheHostServesOn) {
    const auto page = open_page("main");
    ASSERT_TRUE(page_served(page));
    const std::string secret = "X-Quillon-Control: " + std::string(CONTROL_SECRET) + "\r\n";
    const std::string too_deep = "The request nests deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
    const std::string smuggled = "GET /__control/state HTTP/1.1\r\nHost: " + own_host() + "\r\n" + secret + "\r\n";

    const std::string echo = R"({"command":"echo"})";
    const std::string echo_length = "Content-Length: " + std::to_string(echo.size()) + "\r\n\r\n";
    struct Row {
        std::string what;
        std::function<Outcome()> send;
        int status;
        std::string text;  // empty: the library's own text, not checked
        bool closes;
    };
    const Row rows[] = {
        {"arguments nested 100 000 deep",
         [&] {
             return send_http("/__bridge/invoke", bridge_headers(page),
                              R"({"command":"echo","args":{"a":)" + nested(100000) + "}}");
         },
         400, too_deep, false},
        {"control arguments nested 10 000 deep",
         [&] {
             const std::string body = nested(10000);
             return send_raw(head_line("POST", "/__control/state") + secret +
                             "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
         },
         400, too_deep, true},
        {"a flood of headers", [&] { return send_raw(head_line("GET", "/index.html"), "X-A: b\r\n", FLOOD_BYTES); },
         431, "", true},
        {"one endless header",
         [&] { return send_raw(head_line("GET", "/index.html") + "X-A: ", "aaaaaaaa", FLOOD_BYTES); }, 431, "", true},
        {"an endless request line", [&] { return send_raw("GET /", "aaaaaaaa", FLOOD_BYTES); }, 414, "", true},
        {"a refused body carrying a request on keep-alive",
         [&] {
             return send_raw(head_line("POST", "/__bridge/invoke") + "Content-Length: 209715200\r\n\r\n", smuggled,
                             1 << 20);
         },
         403, spent_address_text(TRAY_WAY_BACK), true},
        {"a page's body over the discard limit",
         [&] {
             return send_raw(
                 head_line("POST", "/__bridge/invoke") + bridge_lines(page) + "Content-Length: 209715200\r\n\r\n", "x",
                 1 << 20);
         },
         413, "The request is larger than the limit of 16 MiB", true},
        {"a chunked body over the cap",
         [&] {
             return send_raw(
                 head_line("POST", "/__bridge/invoke") + bridge_lines(page) + "Transfer-Encoding: chunked\r\n\r\n",
                 "100000\r\n" + std::string(0x100000, 'x') + "\r\n", 32 << 20);
         },
         411, "A request body needs a Content-Length", true},
        {"an oversized settings save",
         [&] {
             const std::string start = R"({"command":"save_settings","args":{"settings":{"abbreviations":")";
             const std::size_t length = (16 << 20) + 1;
             return send_raw(head_line("POST", "/__bridge/invoke") + bridge_lines(page) +
                                 "Content-Length: " + std::to_string(length) + "\r\n\r\n" + start,
                             "a", length - start.size());
         },
         413, "The request is larger than the limit of 16 MiB", true},
        {"a huge log line",
         [&] {
             return send_http("/__bridge/invoke", bridge_headers(page),
                              R"({"command":"log_js","args":{"msg":")" + std::string(2 << 20, 'm') + "\"}}");
         },
         200, "null", false},
        {"a query of 500 parameters",
         [&] { return send_raw(head_line("GET", "/index.html?" + parameters(500)) + "\r\n"); }, 414,
         "The request's address has more than " + std::to_string(HttpLimits{}.max_query_parameters) + " parameters",
         true},
        {"the bridge spelled with escapes, from another site",
         [&] {
             return send_raw(head_line("POST", "/%5F%5Fbridge/invoke") + "Cookie: " + page.cookie +
                             "\r\nOrigin: http://evil.example\r\nX-Quillon-Window: " + page.token + "\r\n" +
                             echo_length + echo);
         },
         403, "Forbidden", true},
        {"the bridge spelled with escapes, from the page",
         [&] {
             return send_raw(head_line("POST", "/%5F%5Fbridge/invoke") + bridge_lines(page) + echo_length + echo, {}, 0,
                             false);
         },
         404, "Not found", false},
    };
    // Spellings of the control channel's path, sent with its secret (and
    // without it), from a client with no cookie and with the page's cookie.
    // Those that begin with the channel's own prefix pass its check (the
    // secret is right) and then name no request.
    struct Spelling {
        std::string path;
        int without_cookie, with_cookie;
    };
    const Spelling control_spellings[] = {
        {"/%5F%5Fcontrol/state", 403, 404},
        {"/__control%2Fstate", 403, 404},
        {"/%2F__control/state", 403, 404},
        {"//__control/state", 403, 404},
        {"/./__control/state", 403, 404},
        {"/__CONTROL/state", 403, 404},
        {"/__control/%73tate", 403, 404},
        {"/__control/state%00", 403, 404},
        {"/__control/../__control/state", 404, 404},
        {"/__control/state/", 404, 404},
    };

    const std::size_t before = resident_bytes();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto outcome = row.send();
        EXPECT_EQ(outcome.status, row.status) << row.what;
        if (!row.text.empty()) {
            EXPECT_EQ(outcome.text, row.text) << row.what;
        }
        if (row.closes) {
            EXPECT_TRUE(outcome.closed) << row.what << ": a refused request ends its connection";
        }
        EXPECT_LT(resident_bytes(), before + MEMORY_BOUND) << row.what;
        EXPECT_TRUE(page_served(page)) << row.what;
    }
    for (const auto& [path, without_cookie, with_cookie] : control_spellings) {
        for (const std::string& cookie : {std::string(), "Cookie: " + page.cookie + "\r\n"}) {
            const auto outcome =
                send_raw(head_line("POST", path) + secret + cookie + "Content-Length: 2\r\n\r\n{}", {}, 0, false);
            EXPECT_EQ(outcome.status, cookie.empty() ? without_cookie : with_cookie)
                << path << (cookie.empty() ? " without" : " with") << " the cookie";
        }
    }
    // The log line reaches log_js whole, within the body cap; the debug log
    // keeps only its start (its own tests).
    const auto calls = recorded();
    ASSERT_EQ(calls.size(), 1u) << "only the log line reached the program";
    EXPECT_EQ(calls[0].name, "log_js");
    EXPECT_GT(calls[0].args.size(), std::size_t{2} << 20);
}

// Connections that send their request a byte at a time hold no thread and
// keep nobody else waiting.
TEST_F(HostileRequestsTest, ThePageIsServedWhileManyConnectionsTrickle) {
    const auto page = open_page("main");
    const std::size_t before = resident_bytes();
    std::vector<std::unique_ptr<RawClient>> trickling;
    const std::string request = head_line("GET", "/index.html") + "Cookie: " + page.cookie + "\r\n\r\n";
    for (std::size_t i = 0; i < TRICKLING_CONNECTIONS; ++i) {
        trickling.push_back(std::make_unique<RawClient>(host->port(), std::chrono::milliseconds(50)));
        ASSERT_TRUE(trickling.back()->connected());
    }
    // Every trickling request stays one byte short of its end.
    for (std::size_t at = 0; at + 1 < request.size(); ++at) {
        for (auto& raw : trickling) ASSERT_TRUE(raw->send(request.substr(at, 1)));
        if (at % 16 == 0) {
            EXPECT_TRUE(page_served(page)) << "after " << at << " bytes of each";
        }
    }
    EXPECT_TRUE(page_served(page));
    for (auto& raw : trickling) EXPECT_FALSE(raw->host_closed()) << "a slow client is not cut off";
    for (auto& raw : trickling) {
        raw->set_read_bound(std::chrono::duration_cast<std::chrono::milliseconds>(WAIT_BOUND));
        ASSERT_TRUE(raw->send("\n"));
    }
    for (auto& raw : trickling) EXPECT_EQ(raw->read_response().status, 200);
    EXPECT_LT(resident_bytes(), before + MEMORY_BOUND);
}

}  // namespace
}  // namespace quillon::testing

namespace quillon::testing {
namespace {

// A page that reloads drops its event stream and opens another: the old
// one's place is free as soon as its connection closes (the heartbeat, which
// would find it too, never comes here), so no number of reloads runs out of
// streams.
TEST_F(HostileRequestsTest, AnEventStreamsPlaceIsFreedWhenItsConnectionCloses) {
    const auto page = open_page("main");
    const std::string request = head_line("GET", "/__bridge/events?window=" + page.token) + "Cookie: " + page.cookie +
                                "\r\nSec-Fetch-Site: same-origin\r\n\r\n";
    for (std::size_t load = 0; load < 2 * MAX_EVENT_STREAMS + 1; ++load) {
        {
            RawClient stream(host->port(), READ_BOUND);
            ASSERT_TRUE(stream.send(request));
            ASSERT_EQ(stream.read_response().status, 200) << "load " << load;
            ASSERT_EQ(host->event_stream_count(), 1u);
        }
        ASSERT_TRUE(eventually([&] { return host->event_stream_count() == 0; }, WAIT_BOUND)) << "load " << load;
    }
}

// Beyond the host's cap a new connection is closed as soon as it comes, not
// left waiting for a place, while those the host holds are served on.
TEST_F(HostileRequestsTest, AConnectionOverTheCapIsClosedAtOnce) {
    const auto page = open_page("main");
    const std::string request = head_line("GET", "/no-such-file") + "Cookie: " + page.cookie + "\r\n\r\n";
    const auto answered = [&](RawClient& raw) { return raw.send(request) && raw.read_response().status == 404; };
    const std::size_t cap = HttpLimits{}.max_connections;
    std::vector<std::unique_ptr<RawClient>> held;
    // The fixture's own connections may count for a moment after they closed.
    for (std::size_t tries = 0; held.size() < cap && tries < 2 * cap; ++tries) {
        auto raw = std::make_unique<RawClient>(host->port(), READ_BOUND);
        if (answered(*raw)) held.push_back(std::move(raw));
    }
    ASSERT_EQ(held.size(), cap);
    RawClient over(host->port(), READ_BOUND);
    EXPECT_TRUE(over.host_closed()) << "the connection over the cap is closed";
    for (auto& raw : held) EXPECT_TRUE(answered(*raw)) << "a held connection is served on";
}

// Connections that any local program may open (no cookie needed) and that
// send no whole request head hold every place of the host: each is closed at
// the head's deadline, however it trickles, and the page is served again.
TEST_F(SlowClientsTest, AConnectionThatSendsNoHeadInTimeIsClosed) {
    const auto page = open_page("main");
    struct Holder {
        std::string what, start, trickle;
    };
    const Holder holders[] = {
        {"idle", "", ""},
        {"trickling its head", head_line("GET", "/index.html"), "X"},
        {"trickling the body of a refused request",
         head_line("POST", "/__bridge/invoke") + "Content-Length: 100000\r\n\r\n", "x"},
    };
    std::vector<std::pair<const Holder*, std::unique_ptr<RawClient>>> held;
    for (std::size_t i = 0; i < HttpLimits{}.max_connections; ++i) {
        const auto& holder = holders[i % std::size(holders)];
        auto& raw = *held.emplace_back(&holder, std::make_unique<RawClient>(host->port(), READ_BOUND)).second;
        ASSERT_TRUE(raw.connected());
        raw.send(holder.start);
        raw.set_read_bound(std::chrono::milliseconds(5));
    }
    // Every round, each trickling connection sends one more byte.
    const auto all_closed = [&] {
        bool all = true;
        for (auto& [holder, raw] : held) {
            if (!holder->trickle.empty()) raw->send(holder->trickle);
            all = raw->host_closed() && all;
        }
        return all;
    };
    // Well within the host's idle timeout, which alone would close an idle one.
    EXPECT_TRUE(eventually(all_closed, std::chrono::seconds(HttpLimits{}.idle_timeout_seconds) * 2 / 3));
    for (const auto& holder : holders) {
        const auto closed = [&](auto& one) { return one.first != &holder || one.second->host_closed(); };
        EXPECT_TRUE(std::ranges::all_of(held, closed)) << holder.what;
    }
    EXPECT_TRUE(eventually([&] { return page_served(page); }, WAIT_BOUND));
}

}  // namespace
}  // namespace quillon::testing
