#include "platform/posix/browser_window.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/posix/child_process.h"

namespace quillon {

namespace {

// How long Chromium may take to close its window and save its profile
// before it is ended outright.
constexpr auto POLITE_END_BOUND = std::chrono::seconds(10);

void make_folders(const std::string& path) {
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == '/') ::mkdir(path.substr(0, at).c_str(), 0700);
    }
}

// Chromium offers to translate a page that is not in its own language (English,
// where Debian's Chromium has no Vietnamese) in a bubble over the page's top
// right. Of the ways to turn that off, only the profile's preference still
// works: it is set before each start, keeping the rest of the preferences.
void turn_off_translation(const std::string& profile_folder) {
    const std::string folder = profile_folder + "/Default";
    make_folders(folder);
    const std::string file = folder + "/Preferences";
    nlohmann::json preferences = nlohmann::json::object();
    if (std::ifstream kept(file); kept) {
        nlohmann::json read = nlohmann::json::parse(kept, nullptr, false);
        if (read.is_object()) preferences = std::move(read);
    }
    preferences["translate"]["enabled"] = false;
    std::ofstream(file) << preferences.dump();
}

std::string how_it_ended(int status) {
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

std::vector<std::string> chromium_arguments(const BrowserLaunch& launch, std::string_view url) {
    std::vector<std::string> args{
        launch.executable,
        "--app=" + std::string(url),
        "--user-data-dir=" + launch.profile_folder,
        "--window-size=" + std::to_string(launch.width) + "," + std::to_string(launch.height),
        "--no-first-run",
        "--no-default-browser-check",
        // The page is Vietnamese: the browser's own texts too, where it has
        // them, and no offer to translate (the profile's preference is what
        // Debian's Chromium heeds; see turn_off_translation).
        "--lang=vi",
        "--disable-features=Translate,TranslateUI",
    };
    if (launch.as_root) {
        args.emplace_back("--no-sandbox");
        // Without it Chromium lays a warning about the flag above over the page.
        args.emplace_back("--test-type");
    }
    return args;
}

std::string default_browser() {
    for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser", "/usr/bin/google-chrome"}) {
        if (::access(candidate, X_OK) == 0) return candidate;
    }
    return "chromium";
}

std::string browser_failure_reason(std::string_view error_output) {
    std::string last_fatal;
    std::string last_error;
    std::string last_line;
    std::istringstream lines{std::string(error_output)};
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty()) continue;
        last_line = line;
        if (line.find(":FATAL:") != std::string::npos) last_fatal = line;
        if (line.find(":ERROR:") != std::string::npos) last_error = line;
    }
    if (!last_fatal.empty()) return last_fatal;
    return last_error.empty() ? last_line : last_error;
}

BrowserWindow::BrowserWindow(Needs needs) : needs_(std::move(needs)) {}

BrowserWindow::~BrowserWindow() { close(); }

std::string BrowserWindow::error_file() const { return needs_.launch.profile_folder + "/quillon-chromium-errors.log"; }

void BrowserWindow::open(const std::string& url) {
    close();
    make_folders(needs_.launch.profile_folder);
    turn_off_translation(needs_.launch.profile_folder);
    // Only this launch's errors: the file is emptied first.
    const int emptied = ::open(error_file().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (emptied >= 0) ::close(emptied);
    std::string start_error;
    const pid_t pid = start_child(chromium_arguments(needs_.launch, url), error_file(), start_error);
    if (pid < 0) {
        if (needs_.tell) {
            needs_.tell("quillon: Chromium could not be started (" + needs_.launch.executable + ": " + start_error +
                        "); open the settings page by hand: " + url);
        }
        if (needs_.gone) needs_.gone();
        return;
    }
    std::lock_guard hold(mutex_);
    pid_ = pid;
    const unsigned launch = ++launch_;
    watcher_ = std::thread([this, pid, launch] { watch(pid, launch); });
}

void BrowserWindow::watch(pid_t pid, unsigned launch) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    bool asked = false;
    {
        std::lock_guard hold(mutex_);
        asked = closing_ == launch;
        if (pid_ == pid) pid_ = -1;
    }
    ended_.notify_all();
    if (asked) return;
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0) && needs_.tell) {
        std::ifstream file(error_file());
        std::stringstream errors;
        errors << file.rdbuf();
        const std::string reason = browser_failure_reason(errors.str());
        const std::string url = needs_.fresh_url ? needs_.fresh_url() : std::string();
        needs_.tell("quillon: Chromium ended with " + how_it_ended(status) + (reason.empty() ? "" : " (" + reason + ")") +
                    "; open the settings page by hand: " + url);
    }
    if (needs_.gone) needs_.gone();
}

void BrowserWindow::close() {
    std::unique_lock hold(mutex_);
    if (pid_ > 0) {
        const pid_t pid = pid_;
        closing_ = launch_;
        ::kill(-pid, SIGTERM);
        if (!ended_.wait_for(hold, POLITE_END_BOUND, [&] { return pid_ != pid; })) {
            ::kill(-pid, SIGKILL);
            ended_.wait(hold, [&] { return pid_ != pid; });
        }
    }
    std::thread watcher = std::move(watcher_);
    hold.unlock();
    if (watcher.joinable()) watcher.join();
}

bool BrowserWindow::is_open() const {
    std::lock_guard hold(mutex_);
    return pid_ > 0;
}

}  // namespace quillon
