// The page host as a page sees it, from a keep-alive client on 127.0.0.1
// that sends each request in one write (as a browser does): a bridge call
// answered on the UI loop, warm page files, and the memory the process holds
// after many page fetches. Builds against the host's public header only, so
// that the same file measures an earlier host side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app_config/app_config.h"
#include "page_host/page_host.h"
#include "page_host/raw_client.h"
#include "support/fake_ui_loop.h"

namespace quillon {
namespace {

using testing::RawClient;
using testing::resident_bytes;

constexpr auto READ_BOUND = std::chrono::milliseconds(60000);

// The size of a get_settings reply of the default settings.
const std::string SETTINGS_REPLY = [] {
    std::string reply = R"({"inputMethod":"telex","enabled":true,"notes":")";
    reply.append(637 - reply.size() - 2, 'x');
    return reply + "\"}";
}();

using UiLoop = testing::FakeUiLoop;

struct Host {
    UiLoop ui;
    AppConfig context = build_app_context();
    std::unique_ptr<PageHost> host;
    std::string cookie, token;

    Host() {
        PageHostOptions options;
        options.port = 0;
        PageHostHandlers handlers;
        handlers.post_to_ui = [this](std::function<void()> task) { ui.post(std::move(task)); };
        handlers.invoke = [](std::string_view, std::string_view, std::string_view) {
            return Result<std::string>::success(SETTINGS_REPLY);
        };
        host = std::move(*start_page_host(context, options, handlers).value);
        const auto url = host->launch_url("main");
        RawClient launch(host->port(), READ_BOUND);
        launch.send("GET " + url.substr(url.find("/__launch")) + " HTTP/1.1\r\nHost: " + own_host() + "\r\n\r\n");
        const auto head = launch.read_response().head;
        const auto at = head.find("quillon_session=");
        cookie = head.substr(at, head.find(';', at) - at);
        const auto page = get(launch, "/index.html", false);
        static const std::regex TOKEN(R"re(const windowToken = "([0-9a-f]+)")re");
        std::smatch match;
        if (std::regex_search(page.body, match, TOKEN)) token = match[1];
    }
    std::string own_host() const { return "127.0.0.1:" + std::to_string(host->port()); }

    testing::RawResponse get(RawClient& client, const std::string& path, bool brotli) {
        client.send("GET " + path + " HTTP/1.1\r\nHost: " + own_host() + "\r\nCookie: " + cookie +
                    (brotli ? "\r\nAccept-Encoding: gzip, deflate, br\r\n\r\n" : "\r\n\r\n"));
        return client.read_response();
    }
    std::string invoke_request() const {
        const std::string body = R"({"command":"get_settings","args":{}})";
        return "POST /__bridge/invoke HTTP/1.1\r\nHost: " + own_host() + "\r\nCookie: " + cookie +
               "\r\nOrigin: http://" + own_host() + "\r\nX-Quillon-Window: " + token +
               "\r\nAccept-Encoding: gzip, deflate, br\r\nContent-Type: application/json\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    }
};

Host& shared_host() {
    static Host host;
    return host;
}

double median_ms(std::vector<double>& samples) {
    if (samples.empty()) return 0;
    std::ranges::nth_element(samples, samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2));
    return samples[samples.size() / 2];
}

// Times one request and its whole answer on a kept-alive connection.
template <typename Request>
void time_requests(benchmark::State& state, Request request) {
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto status = request();
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (status != 200) state.SkipWithError("the host did not answer 200");
    }
    state.counters["median_ms"] = median_ms(samples);
}

// A host may end a kept-alive connection after some requests: the request
// then goes again on a new one.
struct KeptConnection {
    std::uint16_t port;
    std::unique_ptr<RawClient> client = std::make_unique<RawClient>(port, READ_BOUND);
    template <typename Exchange>
    int exchange(Exchange once) {
        const int status = once(*client);
        if (status != 0) return status;
        client = std::make_unique<RawClient>(port, READ_BOUND);
        return once(*client);
    }
};

void BM_BridgeRoundTrip(benchmark::State& state) {
    auto& host = shared_host();
    KeptConnection connection{host.host->port()};
    const auto request = host.invoke_request();
    time_requests(state, [&] {
        return connection.exchange([&](RawClient& client) {
            client.send(request);
            return client.read_response().status;
        });
    });
}
BENCHMARK(BM_BridgeRoundTrip)->Unit(benchmark::kMillisecond);

void BM_WarmPageFile(benchmark::State& state, std::string path) {
    auto& host = shared_host();
    KeptConnection connection{host.host->port()};
    const auto fetch = [&](RawClient& client) { return host.get(client, path, true).status; };
    connection.exchange(fetch);
    time_requests(state, [&] { return connection.exchange(fetch); });
}
BENCHMARK_CAPTURE(BM_WarmPageFile, main_js, std::string("/main.js"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WarmPageFile, styles_css, std::string("/styles.css"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WarmPageFile, index_html, std::string("/index.html"))->Unit(benchmark::kMillisecond);

// 500 page fetches from 8 clients at once, as a browser loads the pages
// again and again; the ratio is the resident memory after to before.
void BM_MemoryAfter500PageFetches(benchmark::State& state) {
    auto& host = shared_host();
    // Every packed page file, the favicon too, as a browser asks for them.
    std::vector<std::string> paths;
    for (const EmbeddedAsset& asset : host.context.assets) paths.emplace_back(asset.path);
    {
        RawClient warm(host.host->port(), READ_BOUND);
        for (const auto& path : paths) host.get(warm, path, true);
    }
    for (auto _ : state) {
        const auto before = resident_bytes();
        std::vector<std::thread> clients;
        for (int c = 0; c < 8; ++c)
            clients.emplace_back([&, c] {
                KeptConnection connection{host.host->port()};
                for (std::size_t i = c; i < 500; i += 8)
                    connection.exchange(
                        [&](RawClient& client) { return host.get(client, paths[i % paths.size()], true).status; });
            });
        for (auto& client : clients) client.join();
        const auto after = resident_bytes();
        state.counters["rss_before_MiB"] = static_cast<double>(before) / (1 << 20);
        state.counters["rss_after_MiB"] = static_cast<double>(after) / (1 << 20);
        state.counters["ratio"] = static_cast<double>(after) / static_cast<double>(before);
    }
}
BENCHMARK(BM_MemoryAfter500PageFetches)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillon

BENCHMARK_MAIN();
