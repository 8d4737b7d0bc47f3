#include <nlohmann/json.hpp>

#include "page_host_fixture.h"

namespace quillon::testing {
namespace {

using nlohmann::json;

TEST_F(PageHostTest, LaunchUrlSetsAStrictSessionCookieOnceAndRedirectsToThePage) {
    // Both windows that have a page are launched the same way; the second member of each pair is
    // the page their 303 must point to.
    for (const auto& [window, page] : {std::pair{"main", "/index.html"}, std::pair{"osd", "/osd.html"}}) {
        const auto url = host->launch_url(window);
        // The secret rides in the query string of the host's own origin, so only the part from
        // /__launch onward is sent through the fixture's client.
        ASSERT_TRUE(url.starts_with(own_origin() + "/__launch?secret=")) << url;
        const auto path = url.substr(url.find("/__launch"));
        const auto first = client().Get(path);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->status, 303);
        EXPECT_EQ(first->get_header_value("Location"), page);
        // The cookie must carry HttpOnly and SameSite=Strict, checked as "; "-separated attributes
        // after the name=value pair.
        const auto cookie = first->get_header_value("Set-Cookie");
        EXPECT_TRUE(cookie.starts_with("quillon_session=")) << cookie;
        EXPECT_NE(cookie.find("; HttpOnly"), std::string::npos) << cookie;
        EXPECT_NE(cookie.find("; SameSite=Strict"), std::string::npos) << cookie;
        // Sending the very same launch path a second time must fail, so a launch URL is single
        // use.
        const auto spent = client().Get(path);
        EXPECT_EQ(spent->status, 403) << "a launch secret works once";
        EXPECT_EQ(spent->body, spent_address_text(TRAY_WAY_BACK)) << "and then says how to open the window again";
        // Only the name=value part before the first ';' is sent back, as a browser would, and it
        // alone opens the page.
        EXPECT_EQ(client().Get(page, {{"Cookie", cookie.substr(0, cookie.find(';'))}})->status, 200);
    }
    // A window without a page gets an empty string instead of a launch address.
    EXPECT_EQ(host->launch_url("settings"), "");
    // Two launches of one window differ, so every launch URL carries a fresh secret.
    EXPECT_NE(host->launch_url("main"), host->launch_url("main"));
}

// Every row changes one thing of a good invoke call; none of them reaches the
// program, and nothing else of a refused request runs.
TEST_F(PageHostTest, HostileRequestsAreRefusedBeforeAnythingRuns) {
    // open_page yields both the session cookie and the window token that the bridge headers are
    // built from.
    const auto page = open_page("main");
    ASSERT_FALSE(page.token.empty());
    // The port is needed to forge Host and Origin values that differ from the own ones only in
    // their name.
    const std::string port = std::to_string(host->port());
    const std::string good_body = R"({"command":"echo","args":{"a":1}})";
    struct Row {
        std::string what;
        httplib::Headers headers;
        std::string path, body;
        int status;
    };
    // Starts from the headers of a good bridge call and replaces one of them; an empty value just
    // drops the header, which is how the rows that lack something are made.
    auto with = [&](std::string name, std::string value) {
        auto headers = bridge_headers(page);
        headers.erase(name);
        if (!value.empty()) headers.emplace(name, value);
        return headers;
    };
    // The statuses separate the checks: 421 for a Host that is not the own one, 403 for a missing
    // or wrong cookie, origin, window token or control secret, 413 past BODY_CAP, 400 for a body
    // that is not an object with a command and object args, 404 for an unknown route. The
    // other-name cookie keeps the real value (substr(16) drops the 16 characters of
    // "quillon_session="), so only its name is wrong. The control row with the real secret is
    // still refused while it carries a page's bridge headers.
    const Row rows[] = {
        {"no cookie", with("Cookie", ""), "/__bridge/invoke", good_body, 403},
        {"wrong cookie", with("Cookie", "quillon_session=0123456789abcdef"), "/__bridge/invoke", good_body, 403},
        {"cookie of another name", with("Cookie", "session=" + page.cookie.substr(16)), "/__bridge/invoke", good_body,
         403},
        {"rebound host name", with("Host", "evil.example:" + port), "/__bridge/invoke", good_body, 421},
        {"host without port", with("Host", "127.0.0.1"), "/__bridge/invoke", good_body, 421},
        {"a second host",
         [&] {
             // One correct and one foreign Host in the same request; the request must be refused
             // with 421, not served by the good one.
             auto headers = bridge_headers(page);
             headers.emplace("Host", own_host());
             headers.emplace("Host", "evil.example:" + port);
             return headers;
         }(),
         "/__bridge/invoke", good_body, 421},
        {"foreign origin", with("Origin", "http://evil.example"), "/__bridge/invoke", good_body, 403},
        {"origin on another port", with("Origin", "http://127.0.0.1:1"), "/__bridge/invoke", good_body, 403},
        {"no origin", with("Origin", ""), "/__bridge/invoke", good_body, 403},
        {"no window token", with("X-Quillon-Window", ""), "/__bridge/invoke", good_body, 403},
        {"wrong window token", with("X-Quillon-Window", "feedface"), "/__bridge/invoke", good_body, 403},
        {"body over the cap", bridge_headers(page), "/__bridge/invoke",
         R"({"command":"echo","args":{"a":")" + std::string(BODY_CAP, 'x') + "\"}}", 413},
        {"malformed JSON", bridge_headers(page), "/__bridge/invoke", R"({"command":"echo",)", 400},
        {"not an object", bridge_headers(page), "/__bridge/invoke", R"(["echo"])", 400},
        {"no command", bridge_headers(page), "/__bridge/invoke", R"({"args":{}})", 400},
        {"arguments not an object", bridge_headers(page), "/__bridge/invoke", R"({"command":"echo","args":[1]})", 400},
        {"control without its secret", with("X-Quillon-Control", ""), "/__control/ping", "{}", 403},
        {"control with a wrong secret", with("X-Quillon-Control", "control-secret-for-test"), "/__control/ping", "{}",
         403},
        {"control from a page", with("X-Quillon-Control", std::string(CONTROL_SECRET)), "/__control/ping", "{}", 403},
        {"unknown bridge route", bridge_headers(page), "/__bridge/eval", good_body, 404},
    };
    for (const auto& row : rows) {
        const auto result = post(row.path, row.headers, row.body);
        ASSERT_TRUE(result) << row.what;
        EXPECT_EQ(result->status, row.status) << row.what;
        // No refusal, whatever its status, carries an Access-Control-Allow-Origin header.
        EXPECT_TRUE(result->get_header_value("Access-Control-Allow-Origin").empty()) << row.what;
    }
    // None of the rows reached the program; the fixture recorded no call at all.
    EXPECT_TRUE(recorded().empty());
    // A tab left from an earlier run is told what to do, its page as well as its calls.
    const auto stale = with("Cookie", "quillon_session=0123456789abcdef");
    // Both a bridge call and a plain page request with that cookie must get a 403 whose body
    // carries the earlier-run text.
    for (const auto& result : {post("/__bridge/invoke", stale, good_body), client().Get("/index.html", stale)}) {
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 403);
        EXPECT_NE(result->body.find("lần chạy trước của Quillon"), std::string::npos) << result->body;
    }
    // The same page with its own headers still works after all those refusals, and only this one
    // call is recorded, so the empty record above came from the refusals and not from a broken
    // page.
    const auto good = post("/__bridge/invoke", bridge_headers(page), good_body);
    EXPECT_EQ(good->status, 200);
    EXPECT_EQ(recorded().size(), 1u);
}

TEST_F(PageHostTest, OnlyThePagesAndTheFaviconAreServedAndOnlyWithTheCookie) {
    const auto page = open_page("main");
    const httplib::Headers cookie{{"Cookie", page.cookie}};
    std::vector<std::pair<std::string, int>> rows;
    // Every file the fixture lists as a page is served with the cookie.
    for (const auto& [path, file] : page_files()) rows.emplace_back(path, 200);
    // Only exact, case-sensitive page paths match. A query string is ignored (/styles.css?v=2),
    // but a trailing slash, doubled or dot segments, percent-encoded letters, slashes, backslashes
    // or NUL, a subfolder or an extra segment all give 404, as do / and /favicon.png here.
    rows.insert(rows.end(), {
                                {"/favicon.png", 404},
                                {"/styles.css?v=2", 200},
                                {"/", 404},
                                {"/Index.html", 404},
                                {"/INDEX.HTML", 404},
                                {"/index.htm", 404},
                                {"/index.html/", 404},
                                {"//index.html", 404},
                                {"/./index.html", 404},
                                {"/../index.html", 404},
                                {"/%2e%2e/index.html", 404},
                                {"/%69ndex.html", 404},
                                {"/%2Findex.html", 404},
                                {"/..%2Findex.html", 404},
                                {"/..%5cindex.html", 404},
                                {"/index.html%00", 404},
                                {"/src/index.html", 404},
                                {"/__launch/x", 404},
                            });
    for (const auto& [path, status] : rows) {
        const auto result = client().Get(path, cookie);
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, status) << path;
        // Without the cookie every path, existing or not, gets the same 403 and spent-address
        // text, so the reply does not differ between paths that exist and paths that do not.
        const auto without = client().Get(path);
        EXPECT_EQ(without->status, 403) << path << " without the cookie";
        EXPECT_EQ(without->body, spent_address_text(TRAY_WAY_BACK)) << path << " without the cookie";
    }
}

TEST_F(PageHostTest, InvokeRepliesWithTheJsonOrTheBareErrorTextFromTheUiLoop) {
    const auto main_page = open_page("main");
    const auto osd_page = open_page("osd");
    // Non-ASCII text in the arguments must come back unchanged.
    const auto ok = post("/__bridge/invoke", bridge_headers(main_page), R"({"command":"echo","args":{"text":"Việt"}})");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    // Compared after parsing, so spacing and key order in the reply do not matter.
    EXPECT_EQ(json::parse(ok->body), json::parse(R"({"text":"Việt"})"));
    EXPECT_EQ(ok->get_header_value("Content-Type"), "application/json");

    const auto version = post("/__bridge/invoke", bridge_headers(osd_page), R"({"command":"get_version"})");
    // Compared as a string, so the reply body is expected byte for byte as the program produced
    // it.
    EXPECT_EQ(version->body, VERSION_REPLY);

    const auto unknown = post("/__bridge/invoke", bridge_headers(osd_page), R"({"command":"no_such_command"})");
    // An unknown command is a 422 whose body is the bare error text, not JSON.
    EXPECT_EQ(unknown->status, 422);
    EXPECT_EQ(unknown->body, "Command no_such_command not found");

    const auto calls = recorded();
    // All three calls are recorded, the failed one too, each with the window that made it.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].window, "main");
    EXPECT_EQ(calls[1].window, "osd");
    EXPECT_EQ(calls[1].args, "{}") << "a command given no arguments gets an empty object";
    // The fixture's off_loop_calls must stay at zero for all three calls.
    EXPECT_EQ(off_loop_calls, 0);
}

TEST_F(PageHostTest, PagesMayUseOnlyTheOwnWindowOperationsGrantedToThem) {
    const auto main_page = open_page("main");
    const auto osd_page = open_page("osd");
    struct Row {
        const Page* page;
        std::string operation;
        int status;
        std::string error;
    };
    // Grants are per window: osd may hide and main may close. Each window is refused the other's
    // operation and every operation not granted, with a 403 that names the operation as
    // window.<name> together with the window.
    const Row rows[] = {
        {&osd_page, "hide", 200, ""},
        {&main_page, "close", 200, ""},
        {&osd_page, "close", 403, "The operation window.close is not allowed for the window osd"},
        {&main_page, "hide", 403, "The operation window.hide is not allowed for the window main"},
        {&main_page, "minimize", 403, "The operation window.minimize is not allowed for the window main"},
        {&osd_page, "show", 403, "The operation window.show is not allowed for the window osd"},
        {&osd_page, "setIgnoreCursorEvents", 403,
         "The operation window.setIgnoreCursorEvents is not allowed for the window osd"},
    };
    for (const auto& row : rows) {
        const auto result =
            post("/__bridge/window", bridge_headers(*row.page), "{\"operation\":\"" + row.operation + "\"}");
        ASSERT_TRUE(result) << row.operation;
        EXPECT_EQ(result->status, row.status) << row.operation;
        if (row.status != 200) {
            EXPECT_EQ(result->body, row.error);
        }
    }
    const auto calls = recorded();
    // Only the two granted operations are recorded, in request order, with the bare operation name
    // and the calling window.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].window + " " + calls[0].name, "osd hide");
    EXPECT_EQ(calls[1].window + " " + calls[1].name, "main close");
}

// Both pages read the theme that the settings page keeps and report it; only
// the two themes reach the program, and only from the page itself.
TEST_F(PageHostTest, PagesReportTheirThemeAndNothingElse) {
    const auto main_page = open_page("main");
    const auto osd_page = open_page("osd");
    // Same cookie and origin as a good call, only the window token is missing.
    auto without_token = bridge_headers(main_page);
    without_token.erase("X-Quillon-Window");
    struct Row {
        httplib::Headers headers;
        std::string body;
        int status;
        std::string error;
    };
    const std::string unknown = R"(The theme is "dark" or "light")";
    // Theme values are case-sensitive strings. A wrong value, a wrong type or a missing key all
    // get the same 400 text, a body that is not an object gets the generic non-object text, and a
    // missing window token is a bare 403 Forbidden.
    const Row rows[] = {
        {bridge_headers(main_page), R"({"theme":"light"})", 200, ""},
        {bridge_headers(osd_page), R"({"theme":"dark"})", 200, ""},
        {bridge_headers(main_page), R"({"theme":"Light"})", 400, unknown},
        {bridge_headers(main_page), R"({"theme":"blue"})", 400, unknown},
        {bridge_headers(main_page), R"({"theme":true})", 400, unknown},
        {bridge_headers(main_page), R"({})", 400, unknown},
        {bridge_headers(main_page), R"("light")", 400, "Yêu cầu không phải là một đối tượng JSON."},
        {without_token, R"({"theme":"light"})", 403, "Forbidden"},
    };
    for (const auto& row : rows) {
        const auto result = post("/__bridge/theme", row.headers, row.body);
        ASSERT_TRUE(result) << row.body;
        EXPECT_EQ(result->status, row.status) << row.body;
        if (row.status != 200) {
            EXPECT_EQ(result->body, row.error) << row.body;
        }
    }
    const auto calls = recorded();
    ASSERT_EQ(calls.size(), 2u);
    // The recorded args is the bare theme name, tied to the window whose token made the call.
    EXPECT_EQ(calls[0].window + " " + calls[0].args, "main light");
    EXPECT_EQ(calls[1].window + " " + calls[1].args, "osd dark");
    EXPECT_EQ(off_loop_calls, 0);
}

TEST_F(PageHostTest, EventsReachTheStreamsThatListenToThem) {
    const auto main_page = open_page("main");
    const auto osd_page = open_page("osd");
    auto& main_stream = open_stream(main_page);
    auto& osd_stream = open_stream(osd_page);
    ASSERT_EQ(main_stream.status(), 200);
    // Streams are addressed by id in listen and unlisten, and 0 is not a valid id.
    const auto main_id = main_stream.stream_id(), osd_id = osd_stream.stream_id();
    ASSERT_NE(main_id, 0u);
    ASSERT_NE(osd_id, 0u);
    // The main page may not subscribe the osd page's stream, even with its own valid headers.
    EXPECT_FALSE(listen(main_page, osd_id, "show-osd")) << "a page listens only on its own stream";
    ASSERT_TRUE(listen(osd_page, osd_id, "show-osd"));
    ASSERT_TRUE(listen(main_page, main_id, "language-toggled"));
    ASSERT_TRUE(listen(main_page, main_id, "show-osd"));

    // The payload is pretty-printed; messages are compared after parsing, so its newlines and
    // spaces need not survive.
    host->emit_to_all("show-osd", "{\n  \"language\": \"vi\"\n}");
    host->emit_to_all("language-toggled", "true");
    // Event messages start at index 1; the count of 3 on the osd stream below means one message
    // comes before the two show-osd events.
    EXPECT_EQ(json::parse(osd_stream.message(1)), json::parse(R"({"event":"show-osd","payload":{"language":"vi"}})"));
    // The main stream listens to both events and gets them in emit order: show-osd at 1,
    // language-toggled at 2.
    EXPECT_EQ(json::parse(main_stream.message(1))["event"], "show-osd");
    EXPECT_EQ(json::parse(main_stream.message(2)), json::parse(R"({"event":"language-toggled","payload":true})"));

    // Unlisten removes only show-osd from the main stream; its language-toggled subscription
    // stays.
    const auto stopped = post("/__bridge/unlisten", bridge_headers(main_page),
                              "{\"stream\":" + std::to_string(main_id) + ",\"event\":\"show-osd\"}");
    EXPECT_EQ(stopped->status, 200);
    host->emit_to_all("show-osd", "1");
    host->emit_to_all("language-toggled", "false");
    // Main's third message is the second language-toggled; show-osd "1" was skipped after the
    // unlisten.
    EXPECT_EQ(json::parse(main_stream.message(3))["payload"], false);
    EXPECT_EQ(json::parse(osd_stream.message(2))["payload"], 1);
    // 3 = the first message + two show-osd events; osd never listened to language-toggled.
    EXPECT_EQ(osd_stream.message_count(), 3u) << "language-toggled goes only where it is listened to";
}

TEST_F(PageHostTest, EventStreamsNeedTheCookieTheWindowTokenAndTheSameOrigin) {
    const auto page = open_page("osd");
    const std::string path = "/__bridge/events?window=" + page.token;
    // Rows in order: no cookie; a cross-site fetch; neither Sec-Fetch-Site nor Origin; a foreign
    // Origin; a window token that is not the page's own.
    const std::pair<httplib::Headers, std::string> refused[] = {
        {{{"Sec-Fetch-Site", "same-origin"}}, path},
        {{{"Cookie", page.cookie}, {"Sec-Fetch-Site", "cross-site"}}, path},
        {{{"Cookie", page.cookie}}, path},
        {{{"Cookie", page.cookie}, {"Origin", "http://evil.example"}}, path},
        {{{"Cookie", page.cookie}, {"Sec-Fetch-Site", "same-origin"}}, "/__bridge/events?window=0"},
    };
    for (const auto& [headers, target] : refused) {
        const auto result = client().Get(target, headers);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 403);
    }
    // None of the refused requests left a stream open on the host.
    EXPECT_EQ(host->event_stream_count(), 0u);
}

// Streams are capped; attempts beyond the cap are refused, not queued.
TEST_F(PageHostTest, AThousandParallelStreamsMeetTheCap) {
    const auto page = open_page("osd");
    constexpr int ATTEMPTS = 1000;
    // 24 threads share 1000 attempts; once an accepted stream holds its thread, the others go on
    // trying.
    constexpr int THREADS = 24;
    std::atomic<int> next{0}, accepted{0}, refused{0};
    std::mutex held_mutex;
    std::condition_variable release_cv;
    bool release = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&] {
            // The shared counter hands out attempt numbers, so exactly ATTEMPTS requests are made
            // across all threads.
            while (next++ < ATTEMPTS) {
                auto c = client();
                c.Get(
                    "/__bridge/events?window=" + page.token,
                    {{"Cookie", page.cookie}, {"Sec-Fetch-Site", "same-origin"}},
                    [&](const httplib::Response& response) {
                        {
                            // Counted under the same mutex the main thread waits on, so its
                            // predicate sees each result as it lands.
                            std::lock_guard lock(held_mutex);
                            (response.status == 200 ? accepted : refused)++;
                        }
                        release_cv.notify_all();
                        // A refusal ends that request at once; an accepted stream goes on to
                        // deliver its body.
                        return response.status == 200;
                    },
                    [&](const char*, std::size_t) {
                        // The first chunk of an accepted stream blocks here until release, which
                        // keeps the stream open while the other attempts run; returning false then
                        // drops it.
                        std::unique_lock lock(held_mutex);
                        release_cv.wait(lock, [&] { return release; });
                        return false;
                    });
            }
        });
    {
        std::unique_lock lock(held_mutex);
        // Waits at most WAIT_BOUND for every attempt to be either accepted or refused.
        release_cv.wait_for(lock, WAIT_BOUND, [&] { return accepted + refused >= ATTEMPTS; });
        EXPECT_EQ(accepted + refused, ATTEMPTS);
        // Checked while every accepted stream is still held open, so the host's count must match
        // exactly.
        EXPECT_EQ(host->event_stream_count(), static_cast<std::size_t>(accepted.load()));
        // Set under the lock and then broadcast, so each blocked receiver wakes, sees release and
        // lets its thread finish.
        release = true;
    }
    release_cv.notify_all();
    for (auto& thread : threads) thread.join();
    // The cap is 16 streams. With 16 threads held by open streams, the remaining 8 of the 24
    // threads make all 984 refused attempts.
    EXPECT_EQ(accepted, 16);
    EXPECT_EQ(refused, ATTEMPTS - 16);
}

// A page that stops reading loses its stream once its queue is full; the
// sender never waits for it, and the other pages go on receiving.
TEST_F(PageHostTest, AStreamThatIsNeverReadIsDroppedWithoutBlockingTheSender) {
    const auto osd_page = open_page("osd");
    const auto main_page = open_page("main");
    auto& stalled = open_stream(osd_page);
    auto& healthy = open_stream(main_page);
    ASSERT_TRUE(listen(osd_page, stalled.stream_id(), "flood"));
    ASSERT_TRUE(listen(main_page, healthy.stream_id(), "ping"));
    // The stalled stream stops reading, so whatever the host sends it piles up.
    stalled.stall();
    // A JSON string of 65536 x's plus its two quotes.
    const std::string payload = "\"" + std::string(64 * 1024, 'x') + "\"";
    // Up to 800 emits of about 64 KiB, some 50 MiB in all; the loop stops as soon as a stream is
    // dropped. Each emit must return without waiting on the stalled reader, or the test would hang
    // here.
    for (int i = 0; i < 800 && host->event_stream_count() == 2; ++i) host->emit_to_all("flood", payload);
    EXPECT_EQ(host->event_stream_count(), 1u);
    host->emit_to_all("ping", "42");
    // The healthy stream still gets the next event after the stalled one is dropped.
    EXPECT_EQ(json::parse(healthy.message(1))["payload"], 42);
}

TEST_F(PageHostTest, ControlRequestsNeedOnlyTheSecretAndTheOwnHost) {
    // Only the secret is sent: no cookie, no Origin, no window token.
    const httplib::Headers secret{{"X-Quillon-Control", std::string(CONTROL_SECRET)}};
    const auto ok = post("/__control/press_keys", secret, R"({"keys":"vieetj"})");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, R"({"done":true})");
    auto rebound = secret;
    rebound.emplace("Host", "evil.example:" + std::to_string(host->port()));
    // A foreign Host is refused with 421 even with the right secret.
    EXPECT_EQ(post("/__control/press_keys", rebound, "{}")->status, 421);
    EXPECT_EQ(post("/__control/press_keys", secret, "{nope")->status, 400);
    const auto calls = recorded();
    // Only the good call reached the program, and its args is the raw body text.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "press_keys");
    EXPECT_EQ(calls[0].args, R"({"keys":"vieetj"})");
}

// The program that starts the host names its own way back to the settings
// window: a spent address and a page of an earlier run say it.
TEST(PageHostStart, RefusalsNameTheWayBackTheProgramPassed) {
    FakeUiLoop ui;
    PageHostHandlers handlers;
    // Tasks the host posts to the UI go to a fake loop owned by the test.
    handlers.post_to_ui = [&](std::function<void()> task) { ui.post(std::move(task)); };
    const auto context = build_app_context();
    // One host per way-back; each refusal text must name the way-back that host was started with.
    for (const auto way_back : {TRAY_WAY_BACK, TERMINAL_WAY_BACK}) {
        PageHostOptions options;
        // Port 0 lets the system pick a free port, read back through host->port().
        options.port = 0;
        options.way_back = std::string(way_back);
        auto started = start_page_host(context, options, handlers);
        ASSERT_TRUE(started.ok()) << started.error;
        const auto& host = *started.value;
        httplib::Client c("127.0.0.1", host->port());
        const auto url = host->launch_url("main");
        const auto path = url.substr(url.find("/__launch"));
        // The first use of the launch path is the 303 redirect; only the second use gets the
        // spent-address text.
        ASSERT_EQ(c.Get(path)->status, 303);
        const auto spent = c.Get(path);
        EXPECT_EQ(spent->status, 403);
        EXPECT_EQ(spent->body, spent_address_text(way_back));
        // A cookie this host never issued gets the earlier-run text for the same way-back.
        const auto earlier = c.Get("/index.html", {{"Cookie", "quillon_session=of-an-earlier-run"}});
        EXPECT_EQ(earlier->status, 403);
        EXPECT_EQ(earlier->body, earlier_run_text(way_back));
    }
}

TEST(PageHostStart, NoControlChannelWithoutASecretAndATakenPortIsAnError) {
    FakeUiLoop ui;
    PageHostHandlers handlers;
    handlers.post_to_ui = [&](std::function<void()> task) { ui.post(std::move(task)); };
    const auto context = build_app_context();
    PageHostOptions options;
    options.port = 0;
    // No control secret is set in the options.
    auto first = start_page_host(context, options, handlers);
    ASSERT_TRUE(first.ok()) << first.error;
    httplib::Client c("127.0.0.1", (*first.value)->port());
    // Without a secret the control route does not exist at all (404), so an empty secret header
    // opens nothing.
    EXPECT_EQ(c.Post("/__control/ping", {{"X-Quillon-Control", ""}}, "{}", "application/json")->status, 404);

    // Asking for the port the first host already holds.
    options.port = (*first.value)->port();
    auto second = start_page_host(context, options, handlers);
    EXPECT_FALSE(second.ok());
    // The error text must name the taken port.
    EXPECT_NE(second.error.find(std::to_string((*first.value)->port())), std::string::npos) << second.error;
}

}  // namespace
}  // namespace quillon::testing
