#include "platform/posix/browser_window.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/posix/child_process.h"

namespace quillon {

namespace {

// How long Chromium may take to close its window and save its profile
// before it is ended outright.
constexpr auto POLITE_END_BOUND = std::chrono::seconds(10);

// How long a leftover Chromium may take to go once ended outright.
constexpr auto OUTRIGHT_END_BOUND = std::chrono::seconds(10);
// How often a leftover Chromium, which is no child of this program, is looked at while it ends.
constexpr auto LEFTOVER_LOOK_AGAIN = std::chrono::milliseconds(50);

void make_folders(const std::string& path) {
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == '/') ::mkdir(path.substr(0, at).c_str(), 0700);
    }
}

std::string file_name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string this_host() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

// The process that Chromium's lock in the profile folder names, when it names
// one on this machine: the lock is a symbolic link to "HOST-PID".
pid_t lock_owner(const std::string& profile_folder) {
    char target[PATH_MAX] = {};
    const ssize_t length = ::readlink((profile_folder + "/SingletonLock").c_str(), target, sizeof target - 1);
    if (length <= 0) return -1;
    const std::string text(target, static_cast<std::size_t>(length));
    const std::size_t dash = text.rfind('-');
    if (dash == std::string::npos || text.substr(0, dash) != this_host()) return -1;
    const std::string digits = text.substr(dash + 1);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    const long pid = std::stol(digits);
    return pid > 1 ? static_cast<pid_t>(pid) : -1;
}

// Whether `pid` is a Chromium of this user with `profile_folder` as its
// profile, by its command line: one of the words before its first option
// (the program, or the script an interpreter runs) is a Chromium's or
// `browser`'s name, and one argument is --user-data-dir= with this very
// folder. A process that ended (a zombie has no command line) is none.
bool runs_chromium_on(pid_t pid, const std::string& profile_folder, const std::string& browser) {
    const std::string proc = "/proc/" + std::to_string(pid);
    struct stat owner {};
    if (::stat(proc.c_str(), &owner) != 0 || owner.st_uid != ::geteuid()) return false;
    std::ifstream file(proc + "/cmdline", std::ios::binary);
    std::stringstream read;
    read << file.rdbuf();
    const std::string command_line = read.str();
    bool leading = true;
    bool chromium = false;
    bool profile = false;
    std::size_t at = 0;
    while (at < command_line.size()) {
        std::size_t end = command_line.find('\0', at);
        if (end == std::string::npos) end = command_line.size();
        const std::string word = command_line.substr(at, end - at);
        at = end + 1;
        if (word.rfind('-', 0) == 0) leading = false;
        if (leading) {
            const std::string name = file_name_of(word);
            chromium = chromium || name.find("chrom") != std::string::npos || name == file_name_of(browser);
        }
        profile = profile || word == "--user-data-dir=" + profile_folder;
    }
    return chromium && profile;
}

// Waits, bounded, until the process no longer runs Chromium on the folder.
bool left_within(pid_t pid, const std::string& profile_folder, const std::string& browser,
                 std::chrono::steady_clock::duration bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (runs_chromium_on(pid, profile_folder, browser)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(LEFTOVER_LOOK_AGAIN);
    }
    return true;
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

std::string make_profile_folder(const std::string& folder) {
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return part + ": " + std::strerror(errno);
    }
    struct stat made {};
    if (::stat(folder.c_str(), &made) != 0) return folder + ": " + std::strerror(errno);
    if (!S_ISDIR(made.st_mode)) return folder + ": " + std::strerror(ENOTDIR);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return folder + ": " + std::strerror(errno);
    return {};
}

pid_t profile_holder(const std::string& profile_folder, const std::string& browser) {
    const pid_t owner = lock_owner(profile_folder);
    if (owner < 0 || owner == ::getpid()) return -1;
    return runs_chromium_on(owner, profile_folder, browser) ? owner : -1;
}

bool end_profile_holder(pid_t holder, const std::string& profile_folder, const std::string& browser) {
    // Chromium was started in a process group of its own, its helpers with it.
    const pid_t target = ::getpgid(holder) == holder ? -holder : holder;
    ::kill(target, SIGTERM);
    if (left_within(holder, profile_folder, browser, POLITE_END_BOUND)) return true;
    ::kill(target, SIGKILL);
    return left_within(holder, profile_folder, browser, OUTRIGHT_END_BOUND);
}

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
    const std::string& profile = needs_.launch.profile_folder;
    // Chromium would only fail to open its error file there, and the
    // terminal would blame the browser.
    if (const std::string problem = make_profile_folder(profile); !problem.empty()) {
        if (needs_.tell) {
            needs_.tell("quillon: the settings window cannot open: Chromium's profile folder " + profile +
                        " cannot be made or written (" + problem + "); open the settings page by hand: " + url);
        }
        if (needs_.gone) needs_.gone();
        return;
    }
    end_leftover();
    turn_off_translation(profile);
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

// A Chromium left by an earlier run that was killed still holds the profile:
// a new Chromium on it would only hand the address to that one and end, so
// the window would be the old run's, which this run can neither reach nor
// close. It is closed first; nothing but a Chromium on this profile is.
void BrowserWindow::end_leftover() {
    const BrowserLaunch& launch = needs_.launch;
    const pid_t holder = profile_holder(launch.profile_folder, launch.executable);
    if (holder < 0) return;
    const bool ended = end_profile_holder(holder, launch.profile_folder, launch.executable);
    if (!needs_.tell) return;
    const std::string process = std::to_string(holder);
    needs_.tell(ended ? "quillon: closed the settings window that an earlier run of Quillon left open (Chromium, "
                        "process " +
                            process + "), so that this run opens its own"
                      : "quillon: the Chromium of an earlier run of Quillon (process " + process +
                            ") holds the profile folder " + launch.profile_folder +
                            " and could not be closed; the settings window may open in it");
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
        needs_.tell("quillon: Chromium ended with " + how_it_ended(status) +
                    (reason.empty() ? "" : " (" + reason + ")") + "; open the settings page by hand: " + url);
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
