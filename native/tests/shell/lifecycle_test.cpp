// The program around the pages over time: the display's theme kept from one
// run to the next, and how long a page call may wait for its answer.
#include <gtest/gtest.h>

#include <httplib.h>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <regex>

#include "app_config/app_config.h"
#include "commands/user_wait.h"
#include "page_host/page_host.h"
#include "shell/osd_theme.h"
#include "shell_fixture.h"

namespace quillon::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(ShellTest, TheDisplayStartsInTheThemeThePageLastReported) {
    const std::string remembered = osd_theme_file_path(desk.files());
    desk.files().put_file(remembered, "light\n");
    start_and_set_up({"quillon.exe", "--background"});
    EXPECT_FALSE(app.osd_theme_dark());

    EXPECT_TRUE(on_ui([&] { return handlers->theme("main", true); }).ok());
    EXPECT_TRUE(app.osd_theme_dark());
    EXPECT_EQ(desk.files().file_content(remembered), std::optional<std::string>("dark"));
    EXPECT_TRUE(on_ui([&] { return handlers->theme("main", false); }).ok());
    EXPECT_EQ(desk.files().file_content(remembered), std::optional<std::string>("light"));
}

TEST_F(ShellTest, WithNothingRememberedTheDisplayIsDarkUntilThePageReports) {
    struct Case {
        std::optional<std::string> file;
    };
    const Case cases[] = {{std::nullopt}, {"purple"}, {""}};
    const std::string remembered = osd_theme_file_path(desk.files());
    for (const Case& c : cases) {
        if (c.file) desk.files().put_file(remembered, *c.file);
        EXPECT_EQ(remembered_osd_theme(desk.files()), std::nullopt) << c.file.value_or("no file");
    }
    start_and_set_up({"quillon.exe", "--background"});
    EXPECT_TRUE(app.osd_theme_dark());
    EXPECT_EQ(desk.files().file_content(remembered), std::optional<std::string>(""));
    EXPECT_TRUE(on_ui([&] { return handlers->theme("main", false); }).ok());
    EXPECT_FALSE(app.osd_theme_dark());
    EXPECT_EQ(desk.files().file_content(remembered), std::optional<std::string>("light"));
}

// Something the test lets go of, waited for with a generous bound.
class Gate {
public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool wait() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 60s, [&] { return open_; });
    }
    bool is_open() {
        std::lock_guard lock(mutex_);
        return open_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// The program's handlers served by a real page host whose bound on the UI
// loop is short; a page session of the settings window.
class ServedShellTest : public ShellTest {
protected:
    static constexpr auto BOUND = 150ms;

    void serve() {
        PageHostOptions options;
        options.port = 0;
        options.ui_reply_bound = BOUND;
        auto started = start_page_host(context_, options, *handlers);
        ASSERT_TRUE(started.ok()) << started.error;
        host = std::move(*started.value);
        httplib::Client client("127.0.0.1", host->port());
        const std::string url = host->launch_url("main");
        const auto launched = client.Get(url.substr(url.find("/__launch")));
        ASSERT_TRUE(launched && launched->status == 303);
        const std::string set_cookie = launched->get_header_value("Set-Cookie");
        cookie = set_cookie.substr(0, set_cookie.find(';'));
        const auto page = client.Get("/index.html", {{"Cookie", cookie}});
        static const std::regex TOKEN(R"re(const windowToken = "([0-9a-f]+)")re");
        std::smatch match;
        ASSERT_TRUE(page && std::regex_search(page->body, match, TOKEN));
        token = match[1];
    }

    void TearDown() override {
        if (host) host->stop();
        ShellTest::TearDown();
    }

    // The call's status and body.
    std::pair<int, std::string> invoke(const std::string& command, const std::string& args = "{}") {
        httplib::Client client("127.0.0.1", host->port());
        client.set_read_timeout(120s);
        const auto answer = client.Post("/__bridge/invoke",
                                        {{"Cookie", cookie},
                                         {"Origin", "http://127.0.0.1:" + std::to_string(host->port())},
                                         {"X-Quillon-Window", token}},
                                        R"({"command":")" + command + R"(","args":)" + args + "}", "application/json");
        if (!answer) return {0, "no answer"};
        return {answer->status, answer->body};
    }

    AppConfig context_ = build_app_context();
    std::unique_ptr<PageHost> host;
    std::string cookie, token;
};

// A person may keep a file dialog open for any time: that call, and the one
// queued behind it, are answered once the dialog closes, long past the bound
// that a call waiting on the program keeps.
TEST_F(ServedShellTest, ACallWaitingOnTheUserOutlastsTheBoundThatACallWaitingOnTheProgramKeeps) {
    start_and_set_up({"quillon.exe", "--background"});
    serve();
    Gate dialog_open, user_chose;
    dialogs.answer_path("C:\\Users\\me\\abbreviations.json");
    dialogs.take_time([&] {
        dialog_open.open();
        user_chose.wait();
    });

    // Until the dialog is up, the UI loop may be slow to take the call on a
    // busy machine; from then on the command's own wait keeps it.
    auto starting = std::make_unique<UserWait>();
    auto import =
        std::async(std::launch::async, [&] { return invoke("select_open_file_dialog", R"({"filterType":"json"})"); });
    ASSERT_TRUE(dialog_open.wait());
    starting.reset();
    auto second = std::async(std::launch::async, [&] { return invoke("get_vietnamese_mode"); });
    const auto opened = std::chrono::steady_clock::now();
    // Several bounds go by while the user looks for the file.
    EXPECT_TRUE(eventually([&] { return std::chrono::steady_clock::now() > opened + 6 * BOUND; }, 60s));
    EXPECT_EQ(import.wait_for(0s), std::future_status::timeout);
    EXPECT_EQ(second.wait_for(0s), std::future_status::timeout);
    user_chose.open();
    EXPECT_EQ(import.get(), (std::pair<int, std::string>{200, R"("C:\\Users\\me\\abbreviations.json")"}));
    EXPECT_EQ(second.get(), (std::pair<int, std::string>{200, "true"}));

    // The UI loop held by the program itself: the call gives up at the bound.
    Gate loop_free;
    app.post_to_ui([&] { loop_free.wait(); });
    EXPECT_EQ(invoke("get_version"), (std::pair<int, std::string>{422, "The program did not answer in time"}));
    loop_free.open();
    EXPECT_EQ(invoke("get_version").first, 200);
}

}  // namespace
}  // namespace quillon::testing
