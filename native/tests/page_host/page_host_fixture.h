// A page host on a free port of 127.0.0.1, with a UI loop of its own thread
// and command handlers that record what reached them.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app_config/app_config.h"
#include "app_config/version.h"
#include "page_host/page_host.h"
#include "support/fake_ui_loop.h"

namespace quillon::testing {

// The longest any wait in these tests blocks before giving up.
inline constexpr auto WAIT_BOUND = std::chrono::seconds(60);
// The reply to get_version: the program's version as a JSON string.
inline constexpr const char* VERSION_REPLY = "\"" QUILLON_VERSION_TEXT "\"";

// Reads the whole file as bytes; a file that cannot be opened reads as an empty string, which
// callers assert against.
inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The page files the build packed: request path and file, in asset order.
inline std::vector<std::pair<std::string, std::string>> page_files() {
    std::vector<std::pair<std::string, std::string>> files;
    // Splits on '|', then each entry at its first '='; an empty list gives no entries.
    std::stringstream list(QUILLON_PAGE_ASSETS);  // "path=file|path=file|…"
    for (std::string entry; std::getline(list, entry, '|');)
        files.emplace_back(entry.substr(0, entry.find('=')), entry.substr(entry.find('=') + 1));
    return files;
}

// One page's event stream, read on a thread of its own.
class EventStreamReader {
public:
    // Starts the GET at once on its own thread. The response handler records the status and lets
    // the body through only on a 200. When Get returns, for whatever reason, ended_ is set so that
    // waiters stop waiting.
    EventStreamReader(std::uint16_t port, httplib::Headers headers, std::string path)
        : client_(std::make_unique<httplib::Client>("127.0.0.1", port)) {
        client_->set_read_timeout(std::chrono::seconds(120));
        thread_ = std::thread([this, headers = std::move(headers), path = std::move(path)] {
            client_->Get(
                path, headers,
                [this](const httplib::Response& response) {
                    std::lock_guard lock(mutex_);
                    status_ = response.status;
                    changed_.notify_all();
                    return response.status == 200;
                },
                [this](const char* data, std::size_t size) { return receive(data, size); });
            std::lock_guard lock(mutex_);
            ended_ = true;
            changed_.notify_all();
        });
    }
    ~EventStreamReader() { close(); }

    // release_ is set and waiters notified before client_->stop(), so a receive parked by stall
    // returns false instead of holding the thread that stop and join wait on. A second call, as
    // from the destructor, finds the thread already joined.
    void close() {
        {
            std::lock_guard lock(mutex_);
            stop_reading_ = true;
            release_ = true;
        }
        changed_.notify_all();
        client_->stop();
        if (thread_.joinable()) thread_.join();
    }
    // From now on the reader takes in nothing more, without closing.
    void stall() {
        std::lock_guard lock(mutex_);
        stalled_ = true;
    }
    // Waits up to WAIT_BOUND for the status or the end of the stream; 0 means neither came.
    int status() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, WAIT_BOUND, [&] { return status_ != 0 || ended_; });
        return status_;
    }
    // The data of the message at `index` (0: the stream's own first message).
    std::string message(std::size_t index) {
        std::unique_lock lock(mutex_);
        // Returns an empty string if the stream ends or WAIT_BOUND passes first.
        changed_.wait_for(lock, WAIT_BOUND, [&] { return messages_.size() > index || ended_; });
        return messages_.size() > index ? messages_[index] : std::string();
    }
    std::size_t message_count() {
        std::lock_guard lock(mutex_);
        return messages_.size();
    }
    std::uint64_t stream_id() {
        // Reads the id from the greeting: {"event":"__stream","payload":{"stream":1}} gives 1, and
        // the result is 0 if no greeting came.
        static const std::regex ID(R"("stream":(\d+))");
        std::smatch match;
        const std::string first = message(0);
        return std::regex_search(first, match, ID) ? std::stoull(match[1]) : 0;
    }

private:
    // Returning false makes httplib abort the read. Once stalled, the call blocks until close
    // releases it, so the host sees a reader that stops consuming while the connection stays open.
    bool receive(const char* data, std::size_t size) {
        std::unique_lock lock(mutex_);
        if (stop_reading_) return false;
        if (stalled_) {
            changed_.wait(lock, [&] { return release_; });
            return false;
        }
        buffer_.append(data, size);
        // Only whole frames, ended by a blank line, are parsed; a partial frame stays in buffer_
        // for the next chunk. For example, "data: a\ndata: b\n\n:\n\n" gives one message "a\nb",
        // and the ":" heartbeat frame adds none because it has no data line.
        for (auto end = buffer_.find("\n\n"); end != std::string::npos; end = buffer_.find("\n\n")) {
            std::string frame = buffer_.substr(0, end), text;
            buffer_.erase(0, end + 2);
            // at <= size lets the last line, which has no newline, be read: find returns npos and
            // min clamps it to the frame's end.
            for (std::size_t at = 0; at <= frame.size();) {
                const auto line_end = std::min(frame.find('\n', at), frame.size());
                const auto line = frame.substr(at, line_end - at);
                if (line.starts_with("data: ")) text += (text.empty() ? "" : "\n") + line.substr(6);
                at = line_end + 1;
            }
            if (!text.empty()) messages_.push_back(text);
        }
        changed_.notify_all();
        return true;
    }

    std::unique_ptr<httplib::Client> client_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string buffer_;
    std::vector<std::string> messages_;
    int status_ = 0;
    bool ended_ = false, stalled_ = false, stop_reading_ = false, release_ = false;
};

struct RecordedCall {
    std::string window, name, args;
};

// Derived fixtures change body_cap, head_deadline and stream_heartbeat in their constructors,
// which run before SetUp copies them into the host's options.
class PageHostTest : public ::testing::Test {
protected:
    static constexpr std::string_view CONTROL_SECRET = "control-secret-for-tests";
    static constexpr std::size_t BODY_CAP = 4096;
    std::size_t body_cap = BODY_CAP;  // a fixture with the program's own cap sets it
    std::chrono::milliseconds head_deadline = PageHostOptions{}.head_deadline;
    std::chrono::milliseconds stream_heartbeat = PageHostOptions{}.stream_heartbeat;

    void SetUp() override {
        PageHostOptions options;
        options.port = 0;
        options.control_secret = std::string(CONTROL_SECRET);
        options.max_body_bytes = body_cap;
        options.head_deadline = head_deadline;
        options.stream_heartbeat = stream_heartbeat;
        auto started = start_page_host(context, options, handlers());
        // If the host fails to start, the test fails with its error and host stays null, so
        // TearDown skips stop.
        ASSERT_TRUE(started.ok()) << started.error;
        host = std::move(*started.value);
    }
    void TearDown() override {
        if (host) host->stop();
    }

    // post_to_ui hands tasks to the fake UI loop. The other handlers record each call and answer
    // with fixed replies: echo returns its arguments, get_version returns VERSION_REPLY, and any
    // other unknown command fails with a message naming it.
    PageHostHandlers handlers() {
        PageHostHandlers h;
        h.post_to_ui = [this](std::function<void()> task) { ui.post(std::move(task)); };
        h.invoke = [this](std::string_view window, std::string_view command, std::string_view args) {
            record(window, command, args);
            if (command == "log_js") return Result<std::string>::success("null");
            if (command == "echo") return Result<std::string>::success(std::string(args));
            if (command == "get_version") return Result<std::string>::success(VERSION_REPLY);
            return Result<std::string>::failure("Command " + std::string(command) + " not found");
        };
        h.own_window = [this](std::string_view window, std::string_view operation) {
            record(window, operation, "");
            return Result<std::string>::success("null");
        };
        h.theme = [this](std::string_view window, bool dark) {
            record(window, "theme", dark ? "dark" : "light");
            return Result<std::string>::success("null");
        };
        h.control = [this](std::string_view request, std::string_view args) {
            record("control", request, args);
            return Result<std::string>::success("{\"done\":true}");
        };
        return h;
    }

    // Any call made off the UI loop's thread is counted in off_loop_calls, so tests can check
    // where handlers ran. The lock is there because handlers record on host threads while the test
    // reads through recorded.
    void record(std::string_view window, std::string_view name, std::string_view args) {
        std::lock_guard lock(calls_mutex);
        if (!ui.on_loop()) off_loop_calls++;
        calls.push_back({std::string(window), std::string(name), std::string(args)});
    }
    // Returns a copy taken under the lock.
    std::vector<RecordedCall> recorded() {
        std::lock_guard lock(calls_mutex);
        return calls;
    }

    std::string own_host() const { return "127.0.0.1:" + std::to_string(host->port()); }
    std::string own_origin() const { return "http://" + own_host(); }
    // A fresh client for each call, with a read timeout of twice WAIT_BOUND.
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", host->port());
        c.set_read_timeout(std::chrono::seconds(120));
        return c;
    }

    // The cookie that the window's launch URL sets.
    std::string launch(std::string_view window) {
        const auto url = host->launch_url(window);
        const auto result = client().Get(url.substr(url.find("/__launch")));
        if (!result || result->status != 303) return {};
        const auto cookie = result->get_header_value("Set-Cookie");
        return cookie.substr(0, cookie.find(';'));
    }
    // The window token written into the window's page.
    std::string window_token(std::string_view window, const std::string& cookie) {
        // Any label other than "main" reads /osd.html.
        const std::string page = window == "main" ? "/index.html" : "/osd.html";
        const auto result = client().Get(page, {{"Cookie", cookie}});
        // The token is the hex string in the bridge script's windowToken constant; the result is
        // empty if the request or the match fails.
        static const std::regex TOKEN(R"re(const windowToken = "([0-9a-f]+)")re");
        std::smatch match;
        if (!result || !std::regex_search(result->body, match, TOKEN)) return {};
        return match[1];
    }

    struct Page {
        std::string cookie, token;
    };
    Page open_page(std::string_view window) {
        // The cookie comes first because the page that carries the token is fetched with it.
        Page page{launch(window), {}};
        page.token = window_token(window, page.cookie);
        return page;
    }
    // The same three headers that bridge_lines writes by hand for raw requests: the cookie, the
    // host's own origin and the window token.
    httplib::Headers bridge_headers(const Page& page) const {
        return {{"Cookie", page.cookie}, {"Origin", own_origin()}, {"X-Quillon-Window", page.token}};
    }
    httplib::Result post(const std::string& path, const httplib::Headers& headers, const std::string& body) {
        return client().Post(path, headers, body, "application/json");
    }
    // The fixture keeps the stream until the host has stopped, which ends it
    // from the host's side (a client cannot always break off its own read).
    EventStreamReader& open_stream(const Page& page) {
        // Readers stay in streams until the fixture ends; the returned reference stays valid
        // because each reader is held by a unique_ptr.
        return *streams.emplace_back(std::make_unique<EventStreamReader>(
            host->port(), httplib::Headers{{"Cookie", page.cookie}, {"Sec-Fetch-Site", "same-origin"}},
            "/__bridge/events?window=" + page.token));
    }
    // Subscribes the given stream to the event through the bridge; returns true only on a 200
    // answer.
    bool listen(const Page& page, std::uint64_t stream, std::string_view event) {
        const auto result =
            post("/__bridge/listen", bridge_headers(page),
                 "{\"stream\":" + std::to_string(stream) + ",\"event\":\"" + std::string(event) + "\"}");
        return result && result->status == 200;
    }

    // ui and context are built before SetUp uses them.
    FakeUiLoop ui;
    AppConfig context = build_app_context();
    std::mutex calls_mutex;
    std::vector<RecordedCall> calls;
    // Written under calls_mutex by record.
    int off_loop_calls = 0;
    std::vector<std::unique_ptr<EventStreamReader>> streams;
    // Declared last, host is destroyed first among the members, before the streams and the UI
    // loop.
    std::unique_ptr<PageHost> host;
};

}  // namespace quillon::testing
